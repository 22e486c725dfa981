// The tool's standard output and standard error as its front end writes them.
// A stream that can no longer be written (the program reading the pipe has
// quit, the log's disk is full, the stream was closed) is a request to stop,
// as Ctrl+C is: the files in hand reach their safe point, no further file is
// begun, and what the tool still has to say goes to the other stream.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

enum class TStandardStream { Output, Error };

// Stands between the front end and one of its two streams: each line, and
// whatever is flushed, reaches the stream at once, so a failure shows at the
// line that met it. From the first failure on it writes nothing more and is
// bad, as any std::ostream whose writes fail.
class TWatchedStream : public std::ostream {
 public:
  TWatchedStream(std::ostream& target, TStandardStream which);
  ~TWatchedStream() override;
  TWatchedStream(const TWatchedStream&) = delete;
  TWatchedStream& operator=(const TWatchedStream&) = delete;

  // Where Say() puts what this stream could not take.
  void PairWith(TWatchedStream& other) { other_ = &other; }
  TWatchedStream* Other() const { return other_; }

 private:
  class TBuffer : public std::streambuf {
   public:
    TBuffer(std::ostream& target, TStandardStream which) : target_(target), which_(which) {}
    bool Deliver(bool whole);

   protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

   private:
    std::ostream& target_;
    TStandardStream which_;
    std::string pending_;
    bool lost_ = false;
  };
  TBuffer buffer_;
  TWatchedStream* other_ = nullptr;
};

// Writes `text` (whole lines) on `stream`; where `stream` is a watched one that
// cannot take it, on the other of the pair. For what the user must learn
// (reports, a file's result, a summary), never for a listing they asked for.
void Say(std::ostream& stream, const std::string& text);

// Forgets the streams lost by an earlier run in this process (a test's).
void ForgetLostStreams();
bool StreamLost(TStandardStream which);
bool AnyStreamLost();
// "stopped because standard output could not be written ...": the cause of a
// stop that came from a lost stream; empty when the stop had another cause.
std::string StoppedByLostStream();
// Once the run is over: a lost stream not yet named is named on the other one,
// and the exit status says that not everything was said (at least 3).
[[nodiscard]] int EndWithLostStreams(int status, std::ostream& out, std::ostream& err);

// POSIX: a standard stream that was closed before the tool started (2>&-) gets
// its number back, on a file that fails every write, so no file the tool
// opens takes that number and receives the tool's messages.
void KeepStandardNumbersTaken();
