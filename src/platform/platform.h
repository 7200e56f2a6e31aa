#pragma once
// The platform the core runs on: one reference per port. The composition root builds the
// Linux backends; tests build the fakes.
#include "platform/access_tables.h"
#include "platform/catalogue_store.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/media_graph.h"
#include "platform/midi_player.h"
#include "platform/mixer.h"
#include "platform/power.h"
#include "platform/screen.h"
#include "platform/shell.h"
#include "platform/sound_player.h"
#include "platform/wave_in.h"

namespace vocari {

struct Platform {
  Clock& clock;
  Shell& shell;
  InstanceLock& instance_lock;
  Screen& screen;
  FontInstaller& fonts;
  CatalogueOpener& catalogue;
  SoundPlayer& sound;
  AccessTableReader& access_tables;
  Mixer& mixer;
  MediaGraph& media;
  MidiPlayer& midi;
  // The muted player of the background-video window (WAV songs).
  MediaGraph& idle_video;
  // The microphone: its level, and takes recorded from it.
  WaveIn& wave_in;
  TakeRecorder& takes;
  // Powering the machine off.
  Power& power;
};

}  // namespace vocari
