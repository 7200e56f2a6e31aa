#pragma once
// The platform the core runs on: one reference per port. The composition root builds the
// Linux backends; tests build the fakes.
#include "platform/catalogue_store.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/screen.h"
#include "platform/shell.h"

namespace vocari {

struct Platform {
  Clock& clock;
  Shell& shell;
  InstanceLock& instance_lock;
  Screen& screen;
  FontInstaller& fonts;
  CatalogueOpener& catalogue;
};

}  // namespace vocari
