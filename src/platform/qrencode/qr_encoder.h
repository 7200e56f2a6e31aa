#pragma once
// QR codes by libqrencode (8-bit mode, error correction level M).
#include "platform/remote_server.h"

namespace vocari::qr {

class QrencodeEncoder final : public QrEncoder {
 public:
  QrMatrix encode(const std::string& text) override;
};

}  // namespace vocari::qr
