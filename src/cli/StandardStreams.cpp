#include "cli/StandardStreams.h"

#include <atomic>

#include "base/Utf8.h"
#include "cli/CliSupport.h"
#include "cli/FileCommandParts.h"
#include "cli/StopRequest.h"

namespace {

std::atomic<bool> g_outputLost{false}, g_errorLost{false};
// The stream lost first, when its loss was what asked the run to stop.
std::atomic<int> g_stoppedBy{-1};
// Its cause has been named in a message of the run.
std::atomic<bool> g_causeSaid{false};

void MarkLost(TStandardStream which) {
  (which == TStandardStream::Output ? g_outputLost : g_errorLost).store(true);
  // A stop asked for before (Ctrl+C) keeps its own cause.
  int none = -1;
  if (!StopRequested()) g_stoppedBy.compare_exchange_strong(none, int(which));
  RequestStop();
}

TText StreamName(TStandardStream which, bool swedish) {
  if (which == TStandardStream::Output) return swedish ? u"standard ut" : u"standard output";
  return swedish ? u"standard fel" : u"standard error";
}

std::string CannotWriteTo(TStandardStream which) {
  return PickUtf8(u"kan inte skriva till " + StreamName(which, true),
                  u"cannot write to " + StreamName(which, false));
}

}  // namespace

TWatchedStream::TWatchedStream(std::ostream& target, TStandardStream which)
    : std::ostream(nullptr), buffer_(target, which) {
  rdbuf(&buffer_);
}

TWatchedStream::~TWatchedStream() {
  buffer_.Deliver(true);
}

// Passes on what is pending: every whole line, or (whole) everything.
bool TWatchedStream::TBuffer::Deliver(bool whole) {
  if (lost_) return false;
  const std::size_t lineEnd = pending_.rfind('\n');
  const std::size_t end = whole ? pending_.size() : lineEnd == std::string::npos ? 0 : lineEnd + 1;
  if (end == 0) return true;
  target_.write(pending_.data(), std::streamsize(end));
  target_.flush();
  pending_.erase(0, end);
  if (!target_) {
    lost_ = true;
    pending_.clear();
    MarkLost(which_);
  }
  return !lost_;
}

TWatchedStream::TBuffer::int_type TWatchedStream::TBuffer::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char byte = traits_type::to_char_type(ch);
  return xsputn(&byte, 1) == 1 ? ch : traits_type::eof();
}

std::streamsize TWatchedStream::TBuffer::xsputn(const char* bytes, std::streamsize count) {
  if (lost_) return 0;
  pending_.append(bytes, std::size_t(count));
  return Deliver(false) ? count : 0;
}

int TWatchedStream::TBuffer::sync() {
  return Deliver(true) ? 0 : -1;
}

void Say(std::ostream& stream, const std::string& text) {
  stream << text << std::flush;
  if (stream) return;
  const auto* watched = dynamic_cast<const TWatchedStream*>(&stream);
  if (watched != nullptr && watched->Other() != nullptr) *watched->Other() << text << std::flush;
}

void ForgetLostStreams() {
  g_outputLost.store(false);
  g_errorLost.store(false);
  g_stoppedBy.store(-1);
  g_causeSaid.store(false);
}

bool StreamLost(TStandardStream which) {
  return (which == TStandardStream::Output ? g_outputLost : g_errorLost).load();
}

bool AnyStreamLost() {
  return g_outputLost.load() || g_errorLost.load();
}

std::string StoppedByLostStream() {
  const int which = g_stoppedBy.load();
  if (which < 0) return std::string();
  g_causeSaid.store(true);
  const TStandardStream stream = TStandardStream(which);
  return PickUtf8(u"avbrutet eftersom det inte gick att skriva till " + StreamName(stream, true) +
                      u" (den har stängts, eller dess disk är full)",
                  u"stopped because " + StreamName(stream, false) +
                      u" could not be written (it was closed, or its disk is full)");
}

int EndWithLostStreams(int status, std::ostream& out, std::ostream& err) {
  if (!AnyStreamLost()) return status;
  if (!g_causeSaid.load()) {
    const TStandardStream lost =
        StreamLost(TStandardStream::Output) ? TStandardStream::Output : TStandardStream::Error;
    // "Stopped because" only where a stop left work undone.
    const std::string said = status == ExitStopped ? StoppedByLostStream() : std::string();
    std::ostream& working = StreamLost(TStandardStream::Error) ? out : err;
    (void)Fail(working, status, said.empty() ? CannotWriteTo(lost) : said);
  }
  return MoreSeriousStatus(status, ExitIoFailure);
}
