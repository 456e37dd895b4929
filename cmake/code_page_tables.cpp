// Writes the double-byte tables of code pages 936 and 950 as a C++ source: for each
// UTF-16 code unit, the two bytes iconv gives it alone (lead byte x 256 + trail byte),
// 0 where it gives one byte, none, or fails (a lone surrogate). The build runs it once;
// the program then looks a unit up instead of opening a converter.
//   code_page_tables OUTPUT
// Ends with status 1, naming the code page, when iconv has no conversion for it (the
// tables would refuse every Chinese character), and writes OUTPUT only when both are whole.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr unsigned kCodePages[] = {936, 950};

bool Table(unsigned code_page, std::vector<unsigned>& pairs) {
  const std::string name = "CP" + std::to_string(code_page);
  iconv_t cd = iconv_open(name.c_str(), "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "code_page_tables: iconv cannot convert to %s\n", name.c_str());
    return false;
  }
  pairs.assign(0x10000, 0);
  int found = 0;
  for (unsigned c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    char out[8];
    char* in_ptr = in;
    char* out_ptr = out;
    size_t in_left = sizeof in;
    size_t out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    if (r == static_cast<size_t>(-1) || in_left != 0 || out_ptr - out != 2) continue;
    pairs[c] = static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]);
    ++found;
  }
  iconv_close(cd);
  // Each code page holds over ten thousand Chinese characters; a handful means a broken iconv.
  if (found < 10000) {
    std::fprintf(stderr, "code_page_tables: %s gives only %d two-byte characters\n", name.c_str(), found);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: code_page_tables OUTPUT\n");
    return 2;
  }
  std::string text =
      "// Written by cmake/code_page_tables.cpp at build time; do not edit.\n"
      "extern const unsigned short kDoubleBytePairs[2][0x10000];\n"
      "const unsigned short kDoubleBytePairs[2][0x10000] = {\n";
  for (unsigned code_page : kCodePages) {
    std::vector<unsigned> pairs;
    if (!Table(code_page, pairs)) return 1;
    text += "{  // " + std::to_string(code_page) + "\n";
    for (unsigned c = 0; c < 0x10000; c += 16) {
      char line[16 * 8 + 2];
      int n = 0;
      for (unsigned k = 0; k < 16; ++k) n += std::snprintf(line + n, sizeof line - n, "0x%X,", pairs[c + k]);
      text.append(line, static_cast<size_t>(n));
      text += '\n';
    }
    text += "},\n";
  }
  text += "};\n";
  const std::string partial = std::string(argv[1]) + ".partial";
  FILE* f = std::fopen(partial.c_str(), "wb");
  if (f == nullptr) {
    std::perror(partial.c_str());
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !written || std::rename(partial.c_str(), argv[1]) != 0) {
    std::perror(argv[1]);
    std::remove(partial.c_str());
    return 1;
  }
  return 0;
}
