// The command line's numbers under a locale whose decimal point is a comma:
// what is read from an argument and what is written to the output must be
// the same as in the C locale (a host program, a shell or a wrapper may set
// LC_NUMERIC). Exit status 0 passed, 1 failed, 77 skipped (no such locale).
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "args.h"
#include "output.h"

namespace {

int failures = 0;

void expect(bool ok, const std::string& what) {
  if (!ok) {
    std::printf("FAIL: %s\n", what.c_str());
    ++failures;
  }
}

}  // namespace

int main() {
  using namespace satastro::cli;
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
  const char* chosen = nullptr;
  for (const char* n : names)
    if (std::setlocale(LC_ALL, n) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
      chosen = n;
      break;
    }
  if (!chosen) {
    std::printf("no locale with a decimal comma installed: skipped\n");
    return 77;
  }

  struct Read {
    const char* text;
    long double value;
  };
  const Read reads[] = {{"1.5", 1.5L}, {"-2.25e3", -2250.0L}, {"7000.125", 7000.125L}, {".5", 0.5L},
                        {"1e-4940", 1e-4940L}};
  for (const auto& r : reads) {
    try {
      const long double x = parse_real(r.text, "--test");
      expect(x == r.value, std::string(r.text) + " read as another value");
    } catch (const BadInput& e) {
      expect(false, std::string(r.text) + " refused: " + e.what());
    }
  }
  // The comma is the list separator of the command line, never a decimal point.
  try {
    parse_real("1,5", "--test");
    expect(false, "1,5 taken as a number");
  } catch (const BadInput&) {
  }

  struct Write {
    long double value;
    int digits;
    const char* text;
  };
  const Write writes[] = {{1.5L, 12, "1.5"},
                          {-1234567.890625L, 12, "-1234567.89062"},
                          {6378.137L, 21, "6378.13700000000000001"},
                          {1.0e-5L, 3, "1e-05"},
                          {299792.458L, 4, "2.998e+05"}};
  for (const auto& w : writes) {
    const std::string text = Formatter(Format::Csv, w.digits).real(w.value, "x");
    expect(text == w.text, "written as " + text + ", expected " + w.text);
  }
  std::printf("%s: %d failures\n", chosen, failures);
  return failures == 0 ? 0 : 1;
}
