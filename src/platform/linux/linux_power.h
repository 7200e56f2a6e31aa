#pragma once
#include "platform/power.h"

namespace vocari::linux_backend {

// Powers off through systemd-logind, by running `systemctl poweroff` without asking for a
// password (a kiosk has nobody to type one). A refusal (no permission, no systemd) comes back
// with systemctl's own words. Headless runs never switch anything off: the request is only
// recorded, and the program ends as the session's end would end it.
class LinuxPower : public Power {
 public:
  explicit LinuxPower(bool headless) : headless_(headless) {}
  Result PowerOff(bool force) override;

 private:
  bool headless_;
};

}  // namespace vocari::linux_backend
