#include "platform/qrencode/qr_encoder.h"

#include <qrencode.h>

namespace vocari::qr {

QrMatrix QrencodeEncoder::encode(const std::string& text) {
  QrMatrix m;
  QRcode* code = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M);
  if (!code) return m;
  m.size = code->width;
  m.dark.resize(static_cast<std::size_t>(m.size) * m.size);
  // The low bit of each byte is the module's colour; the other bits say what kind of module it is.
  for (std::size_t i = 0; i < m.dark.size(); ++i) m.dark[i] = (code->data[i] & 1) != 0;
  QRcode_free(code);
  return m;
}

}  // namespace vocari::qr
