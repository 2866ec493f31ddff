// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark corpus generator: writes a seeded tree of text and web-page files in the
// encodings a user's folders hold, for the conversion benchmarks.
//
//   ombrel-corpus [--seed S] [--files N] [--kinds gbk|all] [--large MB] [--largest BYTES] OUT
//
// OUT must not exist. N files (default 20000) go over a few hundred nested folders, sizes
// spread evenly on a log scale from 300 bytes to --largest (default 300 KB). --kinds gbk (the default) makes
// only files that every converter from GBK handles alike: GBK pages with a charset tag,
// GBK plain text and plain ASCII. --kinds all adds UTF-8 with and without a byte-order
// mark, UTF-16LE, files of other extensions and binary-looking files. --large adds one GBK
// text file of MB megabytes, listed alone. Writes OUT/files.list (every file but the large
// one, one path a line, relative to OUT, folder by folder) and OUT/large.list. The same seed and options
// give the same bytes.
//
// The Chinese text is random hanzi encoded with ICU, never taken from sample files.
#include <unicode/ucnv.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void die(const std::string &message)
{
    std::fprintf(stderr, "ombrel-corpus: %s\n", message.c_str());
    std::exit(2);
}

std::string encode(const char *charset, const std::u16string &text)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(charset, &status);
    if (U_FAILURE(status))
        die(std::string("no converter ") + charset);
    std::string bytes(text.size() * 4 + 16, '\0');
    const int32_t length =
        ucnv_fromUChars(converter, bytes.data(), int32_t(bytes.size()), text.data(), int32_t(text.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        die(std::string("cannot encode in ") + charset + ": " + u_errorName(status));
    bytes.resize(size_t(length));
    return bytes;
}

// The 3755 common hanzi of GB2312 level 1 (rows B0 to D7), found by decoding them, so that
// most text uses the characters real pages use most.
std::u16string commonHanzi()
{
    std::string bytes;
    for (int lead = 0xB0; lead <= 0xD7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail > 0xF9)
                break;
            bytes += char(lead);
            bytes += char(trail);
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open("GBK", &status);
    std::u16string text(bytes.size(), u'\0');
    const int32_t length =
        ucnv_toUChars(converter, text.data(), int32_t(text.size()), bytes.data(), int32_t(bytes.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        die("cannot decode GB2312 level 1");
    text.resize(size_t(length));
    return text;
}

class TextMaker
{
public:
    explicit TextMaker(std::mt19937_64 &random)
        : m_random(random)
        , m_common(commonHanzi())
    {
    }

    // Chinese prose of about n characters: mostly common hanzi, some of the rest of the
    // CJK block (all of it is in GBK), full-width punctuation, now and then an ASCII word
    // or number, CR LF line ends.
    std::u16string chinese(size_t n)
    {
        static const std::u16string punctuation = u"，。、；：？！“”（）《》";
        std::u16string text;
        text.reserve(n + 64);
        while (text.size() < n) {
            const unsigned roll = pick(100);
            if (roll < 80)
                text += m_common[pick(m_common.size())];
            else if (roll < 88)
                text += char16_t(0x4E00 + pick(0x9FA5 - 0x4E00 + 1));
            else if (roll < 96)
                text += punctuation[pick(punctuation.size())];
            else if (roll < 98)
                text += ascii(1 + pick(8));
            else
                text += u"\r\n";
        }
        return text;
    }

    // English-looking words and numbers of about n characters.
    std::u16string ascii(size_t n)
    {
        std::u16string text;
        while (text.size() < n) {
            const size_t word = 2 + pick(9);
            for (size_t i = 0; i < word; ++i)
                text += char16_t(u'a' + pick(26));
            text += pick(12) == 0 ? u"\r\n" : u" ";
        }
        return text;
    }

    // A page of about n characters around Chinese paragraphs, with a charset tag in the
    // head when charset is not empty.
    std::u16string page(size_t n, std::u16string_view charset)
    {
        std::u16string text =
            u"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html>\r\n<head>\r\n";
        if (!charset.empty()) {
            text += u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
            text += charset;
            text += u"\">\r\n";
        }
        text += u"<title>" + chinese(8 + pick(16)) + u"</title>\r\n";
        text += u"<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">\r\n</head>\r\n<body>\r\n";
        while (text.size() < n) {
            text += u"<p class=\"c" + std::u16string(1, char16_t(u'0' + pick(10))) + u"\">";
            text += chinese(40 + pick(400));
            text += u"</p>\r\n";
        }
        text += u"</body>\r\n</html>\r\n";
        return text;
    }

    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }

private:
    std::mt19937_64 &m_random;
    std::u16string m_common;
};

enum class Kind { GbkPage, GbkText, Ascii, Utf8Bom, Utf8Page, Utf16Le, OtherExtension, Binary };

struct Weighted {
    Kind kind;
    unsigned weight;
};

const std::vector<Weighted> GbkKinds = {{Kind::GbkPage, 65}, {Kind::GbkText, 25}, {Kind::Ascii, 10}};
const std::vector<Weighted> AllKinds = {
    {Kind::GbkPage, 40},  {Kind::GbkText, 15}, {Kind::Ascii, 8},          {Kind::Utf8Bom, 8},
    {Kind::Utf8Page, 10}, {Kind::Utf16Le, 5},  {Kind::OtherExtension, 8}, {Kind::Binary, 6},
};

Kind pickKind(TextMaker &maker, const std::vector<Weighted> &kinds)
{
    unsigned total = 0;
    for (const Weighted &w : kinds)
        total += w.weight;
    unsigned roll = unsigned(maker.pick(total));
    for (const Weighted &w : kinds) {
        if (roll < w.weight)
            return w.kind;
        roll -= w.weight;
    }
    return kinds.back().kind;
}

// The file's bytes and its extension, for a target of about size bytes.
std::pair<std::string, const char *> makeFile(TextMaker &maker, Kind kind, size_t size)
{
    // GBK and UTF-8 take 2 and 3 bytes for a hanzi: ask for fewer characters.
    switch (kind) {
    case Kind::GbkPage:
        return {encode("GBK", maker.page(size * 2 / 3, u"gb2312")), ".htm"};
    case Kind::GbkText:
        return {encode("GBK", maker.chinese(size / 2)), ".txt"};
    case Kind::Ascii:
        return {encode("US-ASCII", maker.ascii(size)), ".txt"};
    case Kind::Utf8Bom:
        return {"\xEF\xBB\xBF" + encode("UTF-8", maker.chinese(size / 3)), ".txt"};
    case Kind::Utf8Page:
        return {encode("UTF-8", maker.page(size / 2, u"utf-8")), ".html"};
    case Kind::Utf16Le:
        return {"\xFF\xFE" + encode("UTF-16LE", maker.chinese(size / 2)), ".txt"};
    case Kind::OtherExtension:
        return {encode("GBK", maker.chinese(size / 2)), maker.pick(2) ? ".css" : ".dat"};
    case Kind::Binary: {
        std::string bytes(size, '\0');
        for (char &b : bytes)
            b = char(maker.pick(256));
        return {bytes, maker.pick(2) ? ".txt" : ".htm"};
    }
    }
    return {};
}

void writeFile(const fs::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        die("cannot write " + path.string());
}

// Folder names: a Chinese word or a plain one, numbered so that none repeats.
std::string folderName(TextMaker &maker, size_t index)
{
    static const char *const words[] = {"资料", "网页", "文档", "archive", "pages", "old", "新建文件夹", "docs"};
    return words[maker.pick(std::size(words))] + std::to_string(index);
}

} // namespace

int main(int argc, char **argv)
{
    unsigned long long seed = 1;
    size_t files = 20000;
    size_t largeMb = 0;
    double largest = 300.0 * 1024;
    const std::vector<Weighted> *kinds = &GbkKinds;
    const char *out = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--seed" && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--files" && i + 1 < argc)
            files = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--large" && i + 1 < argc)
            largeMb = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--largest" && i + 1 < argc)
            largest = std::max(301.0, std::strtod(argv[++i], nullptr));
        else if (arg == "--kinds" && i + 1 < argc) {
            const std::string_view name = argv[++i];
            if (name != "gbk" && name != "all")
                die("--kinds is gbk or all");
            kinds = name == "all" ? &AllKinds : &GbkKinds;
        } else if (!arg.starts_with("--") && !out)
            out = argv[i];
        else
            die("usage: ombrel-corpus [--seed S] [--files N] [--kinds gbk|all] [--large MB] [--largest BYTES] OUT");
    }
    if (!out)
        die("no output folder");
    const fs::path root(out);
    if (fs::exists(root))
        die(root.string() + " exists already");

    std::mt19937_64 random(seed);
    TextMaker maker(random);

    // A few hundred folders, each under a random earlier one, so that the tree is both
    // wide and up to a few levels deep.
    const size_t folderCount = std::max<size_t>(20, std::min<size_t>(400, files / 50));
    std::vector<fs::path> folders{root};
    std::vector<int> depth{0};
    fs::create_directories(root);
    while (folders.size() < folderCount) {
        size_t parent = maker.pick(folders.size());
        if (depth[parent] >= 6)
            parent = 0;
        folders.push_back(folders[parent] / folderName(maker, folders.size()));
        depth.push_back(depth[parent] + 1);
        fs::create_directory(folders.back());
    }

    std::vector<fs::path> made;
    std::uniform_real_distribution<double> logSize(std::log(300.0), std::log(largest));
    for (size_t i = 0; i < files; ++i) {
        const Kind kind = pickKind(maker, *kinds);
        const size_t size = size_t(std::exp(logSize(random)));
        auto [bytes, extension] = makeFile(maker, kind, size);
        const fs::path path = folders[maker.pick(folders.size())] / ("f" + std::to_string(i) + extension);
        writeFile(path, bytes);
        made.push_back(path.lexically_relative(root));
    }
    // In the order of a folder scan: folder by folder, as the add-folder command lists them.
    std::sort(made.begin(), made.end());
    std::ofstream list(root / "files.list", std::ios::binary);
    for (const fs::path &path : made)
        list << path.string() << '\n';

    std::ofstream large(root / "large.list", std::ios::binary);
    if (largeMb > 0) {
        fs::create_directory(root / "large");
        const fs::path path = root / "large" / "big.txt";
        std::ofstream big(path, std::ios::binary);
        const size_t wanted = largeMb * 1024 * 1024;
        for (size_t written = 0; written < wanted;) {
            const std::string piece = encode("GBK", maker.chinese(512 * 1024));
            const size_t n = std::min(piece.size(), wanted - written);
            // Cut only after a CR LF, so that no double-byte character is split.
            size_t cut = n == piece.size() ? n : piece.rfind("\r\n", n);
            if (cut == std::string::npos || cut == 0)
                cut = n;
            else if (cut != n)
                cut += 2;
            big.write(piece.data(), std::streamsize(cut));
            written += cut;
            if (cut < piece.size())
                break;
        }
        if (!big)
            die("cannot write " + path.string());
        large << path.lexically_relative(root).string() << '\n';
    }
    return 0;
}
