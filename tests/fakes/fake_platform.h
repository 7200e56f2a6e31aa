/*
 * Builds one of each fake port and a Platform handed all of them. A test passes the Platform to
 * the code under test and checks each fake's recording fields directly.
 */
#pragma once
// Every port faked, bundled the way the composition root bundles the real ones.
#include "fakes/fake_access_tables.h"
#include "fakes/fake_catalogue_store.h"
#include "fakes/fake_font_installer.h"
#include "fakes/fake_media_graph.h"
#include "fakes/fake_midi_player.h"
#include "fakes/fake_mixer.h"
#include "fakes/fake_power.h"
#include "fakes/fake_screen.h"
#include "fakes/fake_shell.h"
#include "fakes/fake_sound_player.h"
#include "fakes/fake_wave_in.h"
#include "fakes/virtual_clock.h"
#include "platform/platform.h"

namespace vocari::fakes {

struct FakePlatform {
  VirtualClock clock;
  FakeShell shell;
  FakeInstanceLock lock;
  FakeScreen screen;
  FakeFontInstaller fonts;
  FakeCatalogueOpener catalogue;
  FakeSoundPlayer sound;
  FakeAccessTableReader access_tables;
  FakeMixer mixer;
  // Both media graphs are given the clock, which works only because clock is declared first.
  // Members are built in declaration order.
  FakeMediaGraph media{clock};
  FakeMidiPlayer midi;
  FakeMediaGraph idle_video{clock};
  FakeWaveIn wave_in;
  FakeTakeRecorder takes;
  FakePower power;
  // Declared last, so every fake it is given already exists. Being last, it is also destroyed
  // first.
  Platform platform{clock, shell, lock, screen,     fonts,   catalogue, sound, access_tables,
                    mixer, media, midi, idle_video, wave_in, takes,     power};
};

}  // namespace vocari::fakes
