// The composition root: builds the Linux platform, the main window and its subsystems, then
// runs the loop until the exit procedure ends it (the script's "quit", the popup's exit, or
// SIGTERM, SIGINT, SIGHUP). main then returns, and everything is destroyed in reverse order
// of construction: the song's graph, the background music, the catalogue, the capture file
// (completed by its destructor), the lock.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/folders.h"
#include "app/form1.h"
#include "app/frame_presenter.h"
#include "app/screen_input.h"
#include "app/script.h"
#include "platform/alsa/alsa_mixer.h"
#include "platform/fluidsynth/fluid_midi_player.h"
#include "platform/gst/gst_audio_capture.h"
#include "platform/gst/gst_media_graph.h"
#include "platform/gst/gst_pulled_audio.h"
#include "platform/gst/gst_sound_player.h"
#include "platform/gst/gst_take_recorder.h"
#include "platform/gst/gst_wave_in.h"
#include "platform/http/httplib_remote_server.h"
#include "platform/linux/exit_signals.h"
#include "platform/linux/linux_power.h"
#include "platform/linux/linux_shell.h"
#include "platform/linux/process_memory.h"
#include "platform/linux/steady_clock.h"
#include "platform/qrencode/qr_encoder.h"
#include "platform/sdl/font_installer.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_screen.h"
#include "platform/sqlite/access_table_reader.h"
#include "platform/sqlite/catalogue_files.h"
#include "remote/remote.h"
#include "runtime/pump_source.h"

int main(int argc, char** argv) {
  vocari::linux_backend::LimitMallocArenas();
  // First, before any thread starts: the exit signals are taken by one watcher thread.
  vocari::linux_backend::ExitSignals exit_signals;
  CLI::App cli{"Vocari karaoke jukebox"};
  std::string install_folder, script, audio_out, audio_in;
  bool headless = false;
  cli.add_option("--install-folder", install_folder, "Install folder (default: $VOCARI_HOME, else /opt/vocari)");
  cli.add_flag("--headless", headless, "Run without a display or sound device (offscreen drawing)");
  cli.add_option("--script", script, "Commands to run, one a line (FILE, or - for standard input)");
  cli.add_option("--audio-out", audio_out,
                 "With --headless: write what the songs would send to the speakers to this WAV file, in real time");
  cli.add_option("--audio-in", audio_in,
                 "Use this WAV file as the microphone, read in real time from when the input opens");
  CLI11_PARSE(cli, argc, argv);
  if (!audio_out.empty() && !headless) {
    std::cerr << "vocari: --audio-out needs --headless\n";
    return 2;
  }

  std::string script_text;
  if (!script.empty() && script != "-") {
    std::ifstream in(script, std::ios::binary);
    if (!in) {
      std::cerr << "vocari: cannot read the script " << script << "\n";
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    script_text = text.str();
  }

  using namespace vocari;
  const Folders folders = resolve_folders(install_folder, nullptr);

  // Sound libraries report a missing device on the terminal; the program reports it itself.
  alsa::SilenceLibraryMessages();
  setenv("ALSOFT_LOGLEVEL", "0", 0);  // OpenAL, one of the sinks the automatic sink tries
  sdl::SdlScreen screen(headless);
  // Headless runs have no window input to wait on: a plain monotonic clock lets them sleep.
  std::unique_ptr<Clock> clock;
  if (headless)
    clock = std::make_unique<linux_backend::SteadyClock>();
  else
    clock = std::make_unique<sdl::SdlClock>();
  linux_backend::LinuxShell shell(headless);
  linux_backend::FlockInstanceLock lock(folders.lock);
  sdl::SdlFontInstaller fonts;
  screen.fonts().set_lookup([&fonts](const std::string& family) { return fonts.file_for_family(family); });
  sqlite::SqliteCatalogueOpener catalogue;
  // Headless with --audio-out, every sound source feeds its own input of the capture's mix.
  std::unique_ptr<gst::GstAudioCapture> capture;
  if (!audio_out.empty()) {
    capture = std::make_unique<gst::GstAudioCapture>(audio_out);
    if (!capture->start()) {
      std::cerr << "vocari: cannot write " << audio_out << ": " << capture->error() << "\n";
      return 2;
    }
  }
  const auto capture_sink = [&capture](gst::CaptureInput input) -> std::function<GstElement*()> {
    if (!capture) return {};
    return [&capture, input] { return capture->make_sink(input); };
  };
  gst::GstSoundPlayer sound(headless, capture_sink(gst::CaptureInput::Sounds));
  sqlite::MdbAccessTableReader access_tables;
  alsa::AlsaMixer mixer;
  EventLoop loop(*clock);
  gst::GstMediaGraphOptions media_options;
  const auto wake_loop = [&clock] { clock->wake(); };
  media_options.wake = wake_loop;
  media_options.headless = headless;
  media_options.video = &screen.video();
  media_options.dsp_filter = true;
  media_options.audio_sink_factory = capture_sink(gst::CaptureInput::Songs);
  // The takes record what the program plays: the capture's mix, or a copy of each song's sound.
  const std::string program_channel =
      capture ? capture->program_channel() : "vocari-program-" + std::to_string(::getpid());
  if (!capture && !headless)
    media_options.audio_sink_factory = [program_channel] {
      return gst::program_tap_sink("autoaudiosink", program_channel);
    };
  gst::GstMediaGraph media(std::move(media_options));
  fluid::FluidMidiPlayer midi({gst::default_soundfont(), headless});
  // Without a sound device the background music is pulled from the synthesiser in real time,
  // into the capture or a clocked fakesink, so it keeps time as it would on a speaker.
  std::unique_ptr<gst::GstPulledAudio> music;
  if (headless) {
    music = std::make_unique<gst::GstPulledAudio>(
        [&midi](float* stereo, int frames) { midi.render_stereo(stereo, frames); },
        capture ? capture->make_sink(gst::CaptureInput::Music) : nullptr);
    if (!music->start()) std::cerr << "vocari: the background music is silent: " << music->error() << "\n";
  }
  // The background-video window's player: picture only, its sound goes nowhere.
  gst::GstMediaGraphOptions idle_video_options;
  idle_video_options.wake = wake_loop;
  idle_video_options.headless = headless;
  idle_video_options.video = &screen.overlay_video();
  idle_video_options.audio_sink_factory = [] { return gst_element_factory_make("fakesink", "muted"); };
  gst::GstMediaGraph idle_video(std::move(idle_video_options));
  // The microphone: the capture device, or the --audio-in file.
  gst::GstWaveIn wave_in(audio_in);
  gst::GstTakeRecorder takes(audio_in, program_channel);
  linux_backend::LinuxPower power(headless);
  Platform platform{*clock, shell, lock, screen,     fonts,   catalogue, sound, access_tables,
                    mixer,  media, midi, idle_video, wave_in, takes,     power};

  // The songs' bus messages are read on this thread once a streaming thread has woken the loop.
  PumpSource media_messages([&media, &idle_video] {
    const bool song = media.dispatch_messages();
    return idle_video.dispatch_messages() || song;
  });
  loop.add_source(&media_messages);
  // A new video picture wakes the loop so the frame presenter draws it.
  screen.video().on_frame = [&clock] { clock->wake(); };
  screen.overlay_video().on_frame = [&clock] { clock->wake(); };
  Form1 form(platform, loop, StartOptions{install_folder, nullptr});
  if (!screen.open(800, 600)) return 1;

  FramePresenter presenter(form);
  ScreenInput input(form);
  ScriptRunner runner(form, presenter, std::cout, std::cerr);
  loop.add_source(&input);
  loop.add_source(&presenter);
  if (script == "-")
    runner.follow(std::cin);
  else if (!script.empty())
    runner.load(script_text);
  if (!script.empty()) loop.add_source(&runner);
  exit_signals.start([&loop, &form, &clock](int) {
    loop.post([&form] { form.bye(); });
    clock->wake();
  });

  form.Form_Load();
  // The phone remote: its own server threads and song index; it acts through the loop.
  http::HttplibRemoteServer remote_server;
  qr::QrencodeEncoder qr_encoder;
  remote::Remote phone_remote(form, remote_server, qr_encoder, catalogue, [] {
    return std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now().time_since_epoch());
  });
  form.remote = &phone_remote;
  if (!form.exiting()) phone_remote.start();
  if (!phone_remote.link().empty()) std::cerr << "vocari: phone remote at " << phone_remote.link() << "\n";
  loop.run_until([] { return false; });
  phone_remote.stop();
  form.remote = nullptr;
  exit_signals.stop();
  std::cout.flush();
  return 0;
}
