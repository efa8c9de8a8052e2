#!/usr/bin/env python3
"""Makes the self-contained page: index.html with its script and both modules
inlined (each gzipped, as base64), so that it works when opened from a file.

    inline_page.py INDEX_HTML SCRIPT JSPI_WASM ASYNCIFY_WASM OUTPUT_HTML
"""
import base64
import os
import gzip
import sys

SCRIPT_TAG = '<script src="sortbench.js"></script>'


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    index, script, jspi, asyncify, output = sys.argv[1:]
    with open(index, encoding="utf-8") as f:
        html = f.read()
    if html.count(SCRIPT_TAG) != 1:
        sys.exit(f"inline_page.py: {index} must hold {SCRIPT_TAG} once")
    with open(script, encoding="utf-8") as f:
        code = f.read()
    if "</script" in code:
        sys.exit(f"inline_page.py: {script} holds </script, which would end it early")
    blocks = []
    for name, path in (("jspi", jspi), ("asyncify", asyncify)):
        with open(path, "rb") as f:
            packed = base64.b64encode(gzip.compress(f.read(), 9, mtime=0)).decode("ascii")
        blocks.append(f'<script type="application/octet-stream" id="module-{name}">\n{packed}\n</script>')
    inlined = "\n".join(blocks) + "\n<script>\n" + code + "</script>"
    with open(output + ".part", "w", encoding="utf-8") as f:
        f.write(html.replace(SCRIPT_TAG, inlined))
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main()
