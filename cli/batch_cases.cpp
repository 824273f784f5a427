// orvane-batch-cases: writes the input of a synth --batch or fit --batch run
// to standard output, the same bytes for the same arguments on any machine.
//
//   orvane-batch-cases synth|fit COUNT [SEED] [--mixed]
//
// Without --mixed every line is a well-formed case of a sweep over picture
// sizes, frame rates, blanking, formats and (for fit) links: the input of the
// benchmarks. With --mixed the cases come with what a hand-edited sweep file
// holds besides: comments, blank lines, CRLF line ends, blanks around fields,
// malformed numbers, wrong field counts, sizes out of range, control bytes,
// a line longer than any read buffer and no line break after the last line.
// That input, with the output it gives, is the reference the batch test
// compares against.
//
// The generator draws from its own pseudo-random sequence and writes every
// number with its own digits, so its output depends on nothing outside it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        // splitmix64
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    // lo .. hi
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    bool Percent(int p) { return Below(100) < p; }
    template <typename T, std::size_t N>
    const T& Pick(const T (&items)[N]) { return items[Below(static_cast<int>(N))]; }

private:
    std::uint64_t state_;
};

std::string Int(long long value) { return std::to_string(value); }

// "<whole>.<fraction>" with `digits` fraction digits, from integers only.
std::string Decimal(long long scaled, int digits) {
    long long unit = 1;
    for (int i = 0; i < digits; ++i) unit *= 10;
    std::string fraction = Int(scaled % unit);
    fraction.insert(0, static_cast<std::size_t>(digits) - fraction.size(), '0');
    return Int(scaled / unit) + "." + fraction;
}

const char* const kFrameRates[] = {"23.976", "24", "25", "29.97", "30", "48", "50", "59.94", "60", "72",
                                   "90", "100", "119.88", "120", "144", "240", "30.0", "6e1", "2.5E+1",
                                   "1.2e2"};
const int kWidths[] = {320, 640, 720, 800, 1024, 1280, 1366, 1600, 1920, 2048, 2560, 3440, 3840, 4096, 7680};
const int kHeights[] = {240, 480, 576, 600, 720, 768, 900, 1080, 1200, 1440, 1600, 2160, 4320};
const char* const kDataRates[] = {"80", "400", "800", "1000", "1200", "1500", "2000", "2500", "1.5e3", "640.5"};

std::string Width(Random& r) { return r.Percent(70) ? Int(r.Pick(kWidths)) : Int(r.Between(2, 8192)); }
std::string Height(Random& r) { return r.Percent(70) ? Int(r.Pick(kHeights)) : Int(r.Between(1, 4400)); }
std::string FrameRate(Random& r) {
    if (r.Percent(75)) return r.Pick(kFrameRates);
    return Decimal(r.Between(1, 500000), 3);  // 0.001 .. 500.000: low and high rates are refused
}

// Fields of one well-formed case.
std::string SynthCase(Random& r) {
    return Width(r) + "," + Height(r) + "," + FrameRate(r) + "," + Int(r.Percent(80) ? r.Between(0, 120) : r.Between(0, 5000)) +
           "," + Int(r.Below(2)) + "," + Int(r.Below(7));
}

std::string FitCase(Random& r) {
    return Width(r) + "," + Height(r) + "," + FrameRate(r) + "," + Int(r.Below(7)) + "," +
           Int(r.Pick({1, 2, 4, 1, 2, 3, 4})) + "," + r.Pick(kDataRates) + "," + Int(r.Below(2));
}

// Texts that are not what a field holds, or sit at the edge of what it takes.
const char* const kBadIntegers[] = {
    "", "abc", "+1920", "++1", "+-1", "-+1", "-", "+", "1e3", "0x10", "19 20", "1920.0", "2147483647",
    "2147483648", "-2147483648", "-2147483649", "99999999999999999999", "00001920", "-0", "1920x",
    "\xEF\xBC\x91\xEF\xBC\x99\xEF\xBC\x92\xEF\xBC\x90", "1\x01" "920", "123456789012345678901234567890123456789012345",
    "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
    "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
    "12\r34", " 1 2 "};
const char* const kBadReals[] = {
    "", "nan", "NaN", "inf", "-inf", "infinity", "1e400", "-1e400", "1e-400", "+30", "+.5", ".5", "5.", ".",
    "e5", "1e", "1e+", "1e-", "30e1", "3.0E+1", "0x1p4", "30f", "-30", "0", "-0", "30 .0", "3..0", "1.5.2",
    "1e5e5", "0.000000000000000000000000000001", "1" "00000000000000000000000000000000000000000000000000", "\x7F" "30",
    "\t"};
const char* const kBadSwitches[] = {"2", "01", "+1", "-0", "-1", "true", "", "1.0", "10", "yes"};
const char* const kBadFormats[] = {"7", "-1", "rgb888", "RAW10", "Raw8(16bpp)", "YUV4:2:2 8bit", "yuv", "+3",
                                   "03", "1.0", "", "2147483648", "raw20 ", "Raw 10", "6 "};
const char* const kBadLanes[] = {"0", "5", "-1", "+2", "3", "4", "2147483648", "1.0", "", "four"};

// One line of the mixed input, without its line end.
std::string MixedLine(Random& r, bool fit, std::string& end) {
    end = r.Percent(6) ? "\r\n" : "\n";
    const int kind = r.Below(100);
    if (kind < 4) {
        const char* const comments[] = {"# sweep", "#", "  # indented comment", "\t#,,,,,", "#1920,1080,30,45,1,0"};
        return r.Pick(comments);
    }
    if (kind < 8) {
        const char* const blanks[] = {"", " ", "\t", " \t ", "\r"};
        return r.Pick(blanks);
    }
    std::string line = fit ? FitCase(r) : SynthCase(r);
    if (kind < 62) return line;

    // Split into fields to alter one.
    std::string fields[8];
    int count = 0;
    {
        std::size_t start = 0;
        while (count < 8) {
            const std::size_t comma = line.find(',', start);
            fields[count++] = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    const auto join = [&](int n) {
        std::string joined;
        for (int i = 0; i < n; ++i) {
            if (i) joined += ',';
            joined += fields[i];
        }
        return joined;
    };
    if (kind < 70) {
        // Blanks around the fields.
        const char* const pads[] = {" ", "\t", "  ", ""};
        std::string padded;
        for (int i = 0; i < count; ++i) {
            // The blanks after the field are drawn first, as the reference
            // inputs were made.
            const auto& after = r.Pick(pads);
            const auto& before = r.Pick(pads);
            if (i) padded += ',';
            padded += before;
            padded += fields[i];
            padded += after;
        }
        return padded;
    }
    if (kind < 75) {
        // A field too few or too many, or none at all between commas.
        switch (r.Below(4)) {
        case 0: return join(count - 1);
        case 1: return join(count) + "," + Int(r.Below(9));
        case 2: return join(count) + ",";
        default: return join(r.Below(count));
        }
    }
    if (kind < 82) {
        // Sizes and blanking out of range, and a width that gives no DEPP.
        switch (r.Below(6)) {
        case 0: fields[0] = r.Pick({"0", "-1", "-1920", "-2147483648"}); break;
        case 1: fields[0] = "1"; break;
        case 2: fields[1] = r.Pick({"0", "-1", "-1080"}); break;
        case 3:
            if (!fit) fields[3] = r.Pick({"-1", "-45", "-2147483648"});
            else fields[0] = "1";
            break;
        case 4: fields[0] = "2"; fields[1] = "1"; break;
        default: fields[0] = Int(r.Between(2, 64)); fields[1] = Int(r.Between(1, 64)); break;
        }
        return join(count);
    }
    // One malformed or edge field.
    const int field = r.Below(count);
    const bool real = field == 2 || (fit && field == 5);
    const bool isSwitch = fit ? field == 6 : field == 4;
    const bool isFormat = fit ? field == 3 : field == 5;
    const bool isLanes = fit && field == 4;
    if (real) fields[field] = r.Pick(kBadReals);
    else if (isSwitch) fields[field] = r.Pick(kBadSwitches);
    else if (isFormat) fields[field] = r.Pick(kBadFormats);
    else if (isLanes) fields[field] = r.Pick(kBadLanes);
    else fields[field] = r.Pick(kBadIntegers);
    return join(count);
}

int Usage() {
    std::fputs("usage: orvane-batch-cases synth|fit COUNT [SEED] [--mixed]\n", stderr);
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    bool mixed = false;
    std::string_view args[3];
    int n = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mixed") == 0) mixed = true;
        else if (n < 3) args[n++] = argv[i];
        else return Usage();
    }
    if (n < 2 || (args[0] != "synth" && args[0] != "fit")) return Usage();
    const bool fit = args[0] == "fit";
    const long long count = std::atoll(std::string(args[1]).c_str());
    const std::uint64_t seed = n > 2 ? std::strtoull(std::string(args[2]).c_str(), nullptr, 10) : 26;
    if (count < 0) return Usage();

    Random r(seed);
    std::string out;
    std::string end;
    const auto flush = [&out] {
        if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) std::exit(74);
        out.clear();
    };
    for (long long i = 0; i < count; ++i) {
        if (!mixed) {
            out += fit ? FitCase(r) : SynthCase(r);
            out += '\n';
        } else if (i == count / 3) {
            // Longer than any read buffer: a field of 200,000 digits.
            out += std::string(200000, '7') + ",1080,30,45,1,0\n";
        } else if (i == count / 2) {
            constexpr char kNul[] = "1920,1080,3\0" "0,45,1,0\n";  // a NUL byte inside a field
            out.append(kNul, sizeof kNul - 1);
        } else {
            const std::string line = MixedLine(r, fit, end);
            out += line;
            if (i + 1 < count) out += end;  // the last line has no line break
        }
        if (out.size() >= (1u << 16)) flush();
    }
    flush();
    return std::fflush(stdout) == 0 ? 0 : 74;
}
