/*
 * Records a take: Start builds one pipeline in which the microphone branches and, when a program
 * channel is set, the interaudio copy of the program are mixed and written as WAV to a scratch
 * file. A bus sync handler on the streaming threads only sets the lost_ and ended_ flags; finish
 * sends EOS and polls those flags, then tears the pipeline down. Save completes the WAV header
 * sizes from the file length and renames the scratch file to its destination, deleting it when
 * either step fails.
 */
#include "platform/gst/gst_take_recorder.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>

#include "platform/gst/gst_media_graph.h"
#include "platform/gst/gst_wave_in.h"

namespace vocari::gst {

namespace {
// How long finish waits for the end of the stream to reach the file before it tears the pipeline
// down anyway.
constexpr GstClockTime kEndWait = 3 * GST_SECOND;

// Little-endian reads and writes of the 32-bit RIFF fields: bytes 10 00 00 00 read as 16.
std::uint32_t get_u32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(p[i]);
  return v;
}
void put_u32(std::fstream& f, std::streamoff at, std::uint32_t v) {
  char b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (8 * i));
  f.seekp(at);
  f.write(b, 4);
}
}  // namespace

GstElement* program_tap_sink(const std::string& sink, const std::string& channel) {
  const std::string description = "tee name=t ! queue ! " + sink + " t. ! queue ! audioconvert ! audioresample ! " +
                                  kMicFormat + " ! interaudiosink sync=false async=false channel=" + channel;
  GError* err = nullptr;
  // Unlinked pads are ghosted, so the tee's free sink pad becomes the bin's input.
  GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &err);
  if (err) g_error_free(err);
  return bin;
}

bool complete_wav_sizes(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // Under 12 bytes there is no RIFF header; beyond 0xffffffff the sizes do not fit the 32-bit
  // fields.
  if (ec || size < 12 || size > 0xffffffffULL) return false;
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  char head[12];
  if (!f.read(head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
  // The RIFF size counts everything after its own 8 bytes: a 176444-byte file gets 176436.
  put_u32(f, 4, static_cast<std::uint32_t>(size - 8));
  // Walk the chunks to the data chunk, whose length runs to the end of the file.
  std::streamoff at = 12;
  char chunk[8];
  while (at + 8 <= static_cast<std::streamoff>(size)) {
    f.seekg(at);
    if (!f.read(chunk, 8)) return false;
    if (std::memcmp(chunk, "data", 4) == 0) {
      put_u32(f, at + 4, static_cast<std::uint32_t>(size - static_cast<std::uintmax_t>(at) - 8));
      return static_cast<bool>(f.flush());
    }
    // Skips the header, the body and the pad byte an odd length adds: a 16-byte fmt chunk at 12
    // moves the walk to 36, and a data chunk there in a 176444-byte file gets 176400.
    at += 8 + get_u32(chunk + 4) + (get_u32(chunk + 4) & 1);
  }
  return false;
}

GstTakeRecorder::GstTakeRecorder(std::filesystem::path audio_in, std::string program_channel)
    : audio_in_(std::move(audio_in)), program_channel_(std::move(program_channel)) {
  ensure_initialised();
}

GstTakeRecorder::~GstTakeRecorder() {
  // The core saves a running take before it lets go; this only releases one left behind.
  if (pipeline_) finish();
  // Save clears scratch_, so only the file of an unsaved or failed take is deleted here.
  if (!scratch_.empty()) {
    std::error_code ec;
    std::filesystem::remove(scratch_, ec);
  }
}

TakeStart GstTakeRecorder::Start(const std::filesystem::path& scratch) {
  // A second Start while recording keeps the running take and its scratch file.
  if (pipeline_) return TakeStart::Started;
  scratch_ = scratch;
  lost_.store(false, std::memory_order_relaxed);
  ended_.store(false, std::memory_order_relaxed);
  // Escapes backslashes and quotes so the path stays whole inside the quoted location.
  gchar* location = g_strescape(scratch.c_str(), nullptr);
  // sync=false and async=false let the filesink write as data arrives without waiting on the clock
  // or holding up the state change.
  std::string description = std::string("audiomixer name=take ! ") + kMicFormat +
                            " ! wavenc ! filesink sync=false async=false location=\"" + location + "\" " +
                            microphone_branches(audio_in_, "take");
  g_free(location);
  if (!program_channel_.empty())
    description += "interaudiosrc channel=" + program_channel_ +
                   " buffer-time=60000000 period-time=10000000 ! audioconvert ! " + kMicFormat + " ! queue ! take. ";
  GError* err = nullptr;
  pipeline_ = gst_parse_launch(description.c_str(), &err);
  if (err) g_error_free(err);
  if (!pipeline_) return TakeStart::NoDevice;
  GstBus* bus = gst_element_get_bus(pipeline_);
  // Installed before the pipeline plays, so every message, including an early device error,
  // reaches on_message and is dropped there.
  gst_bus_set_sync_handler(bus, &GstTakeRecorder::on_message, this, nullptr);
  gst_object_unref(bus);
  handover::publish();
  // Without a microphone there is no take, not a take of the music alone.
  if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE ||
      !starts_flowing(pipeline_, lost_)) {
    release_pipeline(pipeline_);
    handover::collect();
    std::error_code ec;
    std::filesystem::remove(scratch_, ec);
    return TakeStart::NoDevice;
  }
  return TakeStart::Started;
}

// Streaming thread: flags only.
GstBusSyncReply GstTakeRecorder::on_message(GstBus*, GstMessage* message, gpointer self) {
  auto* r = static_cast<GstTakeRecorder*>(self);
  handover::enter();
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) r->lost_.store(true, std::memory_order_release);
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) r->ended_.store(true, std::memory_order_release);
  handover::leave();
  // A dropped message is the handler's to release: it holds its sender, the whole pipeline.
  gst_message_unref(message);
  return GST_BUS_DROP;
}

bool GstTakeRecorder::finish() {
  // After an error no EOS is sent and there is no wait; the file keeps what was written.
  if (!lost_.load(std::memory_order_acquire)) {
    gst_element_send_event(pipeline_, gst_event_new_eos());
    // The sync handler drops every message, so the end is seen through its flag.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(kEndWait);
    // Polls every 5 ms until EOS has reached the bus, an error arrives, or kEndWait has passed.
    while (!ended_.load(std::memory_order_acquire) && !lost_.load(std::memory_order_acquire) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  release_pipeline(pipeline_);
  handover::collect();
  // False after a timeout or an error.
  return ended_.load(std::memory_order_acquire);
}

bool GstTakeRecorder::Save(const std::filesystem::path& file) {
  if (!pipeline_) return false;
  finish();
  // Whatever stopped the take, the header gets the length that was written.
  const bool whole = complete_wav_sizes(scratch_);
  std::error_code moved, removed;
  if (whole) std::filesystem::rename(scratch_, file, moved);
  const bool saved = whole && !moved;
  if (!saved) std::filesystem::remove(scratch_, removed);
  scratch_.clear();
  return saved;
}

// A missing scratch file returns false with nothing removed; one whose header cannot be completed
// counts as a failed move, so it is deleted like a failed rename. True only when the rename
// succeeded.
bool GstTakeRecorder::SaveLeftover(const std::filesystem::path& scratch, const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(scratch, ec)) return false;
  std::error_code moved;
  if (complete_wav_sizes(scratch))
    std::filesystem::rename(scratch, file, moved);
  else
    moved = std::make_error_code(std::errc::invalid_argument);
  if (moved) std::filesystem::remove(scratch, ec);
  return !moved;
}

TakeStatus GstTakeRecorder::status() const {
  TakeStatus s;
  if (!pipeline_) return s;
  gint64 position = 0;
  // Nanoseconds to milliseconds; left at the default when the query fails.
  if (gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position)) s.milliseconds = position / GST_MSECOND;
  std::error_code ec;
  // Includes the WAV header; an unreadable size comes back from file_size as uintmax_t(-1), which
  // is -1 here.
  s.bytes = static_cast<long>(std::filesystem::file_size(scratch_, ec));
  s.channels = 2;
  s.bits_per_sample = 16;
  // 44100 frames × 2 channels × 2 bytes.
  s.bytes_per_second = 176400;
  return s;
}

}  // namespace vocari::gst
