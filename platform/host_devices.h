// The printer and the ports behind the DOS device names: PRN and LPTn
// print to the file KALM_PRINTER names or through lpr, COMn write to the
// serial line /dev/ttyS(n-1). For the host file modules only.
#pragma once

#include <cstddef>
#include <string>

#include "platform/host_files.h"

namespace kalm {

class DosDevices {
  public:
    // Opens a device by its DOS name (from dos_device_name).
    static DosFile open(const std::string& device, OpenMode mode);
    // Writes to an open printer or port; all n bytes count as taken.
    static std::size_t write(DosFile& file, const char* bytes, std::size_t n);
    // Hands a whole print job to lpr.
    static void print_job(const std::string& device, const std::string& text);
};

}  // namespace kalm
