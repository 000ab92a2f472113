#pragma once
// One chunk of the payload (sfx/PayloadFormat.h) decoded: LZMA by the LZMA
// SDK's decoder (Debian's lzma-dev, built from its installed source), then
// the branch filter undone on the programs' pieces.
#include <cstddef>
#include <cstdint>

#include "sfx/PayloadFormat.h"

// Decodes chunk `chunk` of the payload that starts at `payload` (and that
// ReadPayloadIndex accepted as `index`) into `out`, which holds the
// chunk's unpacked size. False for any stream the packer would not have
// written: damaged, too short, too long, or with bytes left over.
bool DecodeChunk(const PayloadIndex& index, std::size_t chunk, const std::uint8_t* payload, std::uint8_t* out);
