// The device settings library: the settings object, its file, the device's
// selectable clocks and its frame-rate calculation.
//
// The object is the 384-byte settings record itself: a pointer to it is a
// pointer to sQIVSettingInfo2. It owns no resources, so it is freed as plain
// storage and needs no destructor.
//
// Settings file, format 1 (UTF-8 text; a line ends in LF, CRLF or a lone CR,
// and all three may be mixed in one file):
//
//   ; comment            # comment too
//   [File]
//   Format = 1
//   [ActiveVideo]  Width, Height
//   [Timing]       VSSP VSPP HSSP HSPP HSIP HSPR DESP DEPP DEIP DEPR
//                  FrameWidth FrameHeight PclkMHz
//   [MIPI]         PixelFormat BusBits WordBits DataRateMbps LaneIndex
//                  ContinuousClock ExtSyncMode ByteSwap
//   [Window]       TabIndex
//
// The fields, their types and first values are listed in SettingFields.h.
//
// Loading starts from the constructor's values and applies every key present;
// a missing Format reads as format 1, like every other absent key. Section and
// key names ignore case; a section may be given again, a key may not. A file
// is refused as a whole (result non-zero, object unchanged, LastError() names
// the file, the line and the reason, as "<file>, line <n>: <reason>") when it
// cannot be read, is not a regular file, is larger than kMaxFileBytes, holds a
// NUL byte or invalid UTF-8, has a line that is not a section, a comment or
// "key = value", an unknown section or key, a key given twice, a value that
// does not parse or fit, or a Format other than 1 (above 1: "written by a
// newer version of Orvane", reported before anything else in the file). A
// file without a single key (empty, or only blank, comment and section lines)
// is refused too ("<file>: holds no settings"): it would read as every
// built-in value.
//
// Saving writes every field, atomically: the previous file survives any
// failure and no temporary file is left behind. A symlink is followed (it stays
// a link, its target is replaced) and an existing file keeps its permission
// bits exactly (set-user-ID, set-group-ID and sticky included, whoever
// saves) and its owner and group where the saving user may set them. A
// failure to create the new file in the folder names the folder. A record whose PclkMHz or DataRateMbps is not finite is not saved,
// since it could not be read back.
#pragma once

#include "LinkCheck.h"
#include "QIVSettingInfo.h"
#include "SettingFields.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CQIVSettingHelper : public sQIVSettingInfo2 {
public:
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    static constexpr int kFormatVersion = qiv::kSettingsFormatVersion;

    // A usable first start: the first values of the field table
    // (SettingFields.h), 1920 x 1080 at 30 fps with a 148.5 MHz pixel clock,
    // 800 Mbps on 4 lanes.
    CQIVSettingHelper();

    // The modes of LoadFrom.
    static constexpr int kLoadAlone = 0;         // `path` only
    static constexpr int kLoadWithFallback = 2;  // `path`, then `fallback` when `path` cannot be loaded
    static constexpr int kLoadRestore = -1;      // `path` only, as a restore of a saved set asks

    // Loads `path` into the object; 0 on success, 1 on failure. With
    // kLoadWithFallback, when `path` cannot be loaded (or is null), `fallback`
    // is tried next (unless null). Any other mode loads `path` alone. On
    // failure the object is unchanged and LastError() holds one line per file
    // tried.
    int LoadFrom(const char* path, const char* fallback, int mode);

    // Writes the object to `path` atomically; 0 on success, 1 on failure
    // ("Cannot write <path>: <reason>" in LastError()).
    int SaveTo(const char* path) const;

    // Entry `index` of the device's parallel pixel clocks, in MHz, into *value;
    // 0 when there is such an entry, 1 otherwise (index out of range or a null
    // `value`; *value is then untouched). `path` and `flags` are accepted for
    // the device library's calling convention and not used.
    static int EnumPclkFreq(const char* path, int index, double* value, int flags);

    // Entry `index` of the device's MIPI data rates, in Mbps; as above.
    static int EnumTxClockFreq(const char* path, int index, double* value);

    // The whole of each list, in the order the enumerations give it.
    static std::vector<double> PclkFreqList();
    static std::vector<double> TxClockFreqList();
    // Both lists, as the timing model's checks take them.
    static qiv::DeviceClocks Clocks();
    // Replaces the two clock lists with those of another device model (for
    // example in tests); ResetDeviceClocks restores the built-in lists.
    static void SetDeviceClocks(std::vector<double> pclkMHz, std::vector<double> dataRatesMbps);
    static void ResetDeviceClocks();

    // dPclkMHz * 1e6 / nFrameHeight; 0.0 when nFrameWidth, nFrameHeight or
    // dPclkMHz is not positive.
    static double CalculateFPS(const sQIVSettingInfo2* info);

    // The message of the last failed load or save ("" before any failure).
    // Like the clock lists, it is kept for the whole process, not per object:
    // the calls are static. Use the library from one thread.
    static std::string LastError();

    // The file parser and writer behind LoadFrom and SaveTo, for tools and the
    // fuzzer. On success `out` holds the constructor's values with every key of
    // `text` applied; on failure `out` is untouched. `name` is used in messages.
    static bool ParseSettings(std::string_view text, std::string_view name,
                              sQIVSettingInfo2& out, std::string& error);
    static std::string FormatSettings(const sQIVSettingInfo2& info);
};

static_assert(sizeof(CQIVSettingHelper) == 384);
static_assert(std::is_standard_layout_v<CQIVSettingHelper>);
