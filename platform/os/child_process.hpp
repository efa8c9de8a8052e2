#pragma once
// Another program run as a child: started from an argument vector (never
// through a shell), with a deadline, its output kept in files of a private
// temporary folder that goes away with everything in it.
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// What() is one line for the user.
class ChildFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A folder only this user can enter, made afresh under $TMPDIR (or else
// /dev/shm, or /tmp); removed with all it holds when the object goes,
// however the work ends.
class PrivateFolder {
 public:
  // Throws ChildFailed when no folder can be made.
  PrivateFolder();
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& Path() const { return path_; }
  // The path of a file inside; it does not exist yet.
  std::string FileNamed(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct ChildEnding {
  enum class How { EXITED, SIGNALLED, TIMED_OUT, INTERRUPTED, NOT_STARTED };
  How how = How::NOT_STARTED;
  int code = 0;        // the exit status, the signal, or errno when not started
  double seconds = 0;  // how long it ran
};

// Runs argv[0] (searched on PATH when it has no slash) with argv, the
// environment plus extra_environment ("NAME=value", replacing a variable of
// that name), standard input from /dev/null, standard output to output_path
// and standard error to error_path, each made anew (O_EXCL). A child still running at deadline_s,
// or when the program is asked to end (hang-up, Ctrl-C, TERM), is killed with every process it
// started. INTERRUPTED gives the signal in code: the caller cleans up and then ends by it
// (EndBySignal).
ChildEnding RunChild(const std::vector<std::string>& argv,
                     const std::vector<std::string>& extra_environment,
                     const std::string& output_path, const std::string& error_path,
                     double deadline_s);

// Ends the program by signal_number as its default action would.
[[noreturn]] void EndBySignal(int signal_number);

}  // namespace platform
