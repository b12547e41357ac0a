#include "bench/SourceGenerator.h"

#include <algorithm>
#include <random>

namespace {

// A fixed seed: every run benchmarks the same text.
constexpr uint32_t Seed = 20240611;

const char* const Identifiers[] = {"FName",  "FCount", "AValue", "Result",
                                   "LIndex", "FItems", "Sender", "LText"};
const char* const CommentWords[] = {"the",  "value", "is", "kept",  "for",  "later", "checks",
                                    "size", "count", "of", "items", "name", "cache"};

// Windows-1252 bytes a European comment holds: accented letters, quotes, dashes, the euro sign.
const unsigned char HighBytes[] = {0xE4, 0xF6, 0xFC, 0xDF, 0xE9, 0xE8, 0xE0, 0xE7, 0xF1, 0xC4,
                                   0xD6, 0xDC, 0x80, 0x84, 0x93, 0x94, 0x96, 0x97, 0x85, 0xB0};

class TTextMaker {
 public:
  explicit TTextMaker(TTextFlavour flavour) : flavour_(flavour), random_(Seed) {}

  const char* Pick(const char* const* words, size_t count) { return words[random_() % count]; }
  template <size_t N>
  const char* Pick(const char* const (&words)[N]) {
    return Pick(words, N);
  }

  // Free text: in the high-byte flavour about a third of its letters become high bytes,
  // which with the share of comments and literals gives about 5% of the unit.
  std::string Prose(int words) {
    std::string text;
    for (int i = 0; i < words; ++i) {
      if (i) text += ' ';
      text += Pick(CommentWords);
    }
    if (flavour_ == TTextFlavour::tfHighBytes)
      for (char& c : text)
        if (c != ' ' && random_() % 3 == 0)
          c = static_cast<char>(HighBytes[random_() % std::size(HighBytes)]);
    return text;
  }

  std::string Method(unsigned number) {
    const std::string n = std::to_string(number);
    const std::string a = Pick(Identifiers), b = Pick(Identifiers);
    return "procedure TGenerated.Method" + n + "(const AValue: Integer);\r\n" +
           "var\r\n"
           "  LIndex: Integer;\r\n"
           "begin\r\n"
           "  // " +
           Prose(6) + "\r\n" + "  LIndex := AValue + " + n + ";\r\n" + "  Self." + a + " := '" + Prose(3) +
           "';\r\n" + "  if " + b + " > LIndex then\r\n" +
           "    Inc(Self.FCount);\r\n"
           "end;\r\n\r\n";
  }

 private:
  TTextFlavour flavour_;
  std::mt19937 random_;
};

// Header + repeated blocks + padding, cut or padded to exactly Size bytes before Tail.
template <class MakeBlock>
std::string Fill(size_t size, std::string text, const std::string& tail, MakeBlock makeBlock) {
  for (unsigned number = 1;; ++number) {
    const std::string block = makeBlock(number);
    if (text.size() + block.size() + tail.size() > size) break;
    text += block;
  }
  // A line of blanks takes up what no whole block fills.
  if (text.size() + tail.size() < size) text.append(size - tail.size() - text.size(), ' ');
  return text + tail;
}

}  // namespace

std::string GenerateUnit(size_t Size, TTextFlavour Flavour) {
  TTextMaker maker(Flavour);
  const std::string header =
      "unit Generated;\r\n\r\ninterface\r\n\r\nuses\r\n  System.SysUtils, System.Classes;\r\n\r\n"
      "implementation\r\n\r\n";
  const std::string tail = std::string("\r\n") + LastUnitLine;
  return Fill(std::max<size_t>(Size, 64), header, tail, [&](unsigned n) { return maker.Method(n); });
}

std::string GenerateProjectSourceWithoutWords(size_t Size) {
  TTextMaker maker(TTextFlavour::tfAscii);
  // Near misses on purpose: Users, Beginning, CodeSiteLoggingUnit start like the words.
  auto block = [&](unsigned number) {
    const std::string n = std::to_string(number);
    return "{ Users of form " + n + ": " + maker.Prose(5) + " }\r\n" + "  Form" + n + " in 'Form" + n +
           ".pas' {Beginning" + n + "},\r\n" + "  CodeSiteLoggingUnit" + n +
           ", Application.CreateForm(TForm" + n + ", Form" + n + ");\r\n";
  };
  return Fill(Size, "program Generated;\r\n\r\n", "\r\nend.", block);
}

std::string SmallProjectSource() {
  return "program Greeter;\r\n\r\nuses\r\n  Vcl.Forms,\r\n  CodeSiteLogging,\r\n"
         "  GreeterMain in 'GreeterMain.pas' {frmGreeter};\r\n\r\n{$R *.res}\r\n\r\nbegin\r\n"
         "  Application.Initialize;\r\n  Application.CreateForm(TfrmGreeter, frmGreeter);\r\n"
         "  Application.Run;\r\nend.\r\n";
}

int32_t CountLines(const std::string& Text) {
  if (Text.empty()) return 0;
  return static_cast<int32_t>(std::count(Text.begin(), Text.end(), '\n')) + (Text.back() == '\n' ? 0 : 1);
}

double HighByteShare(const std::string& Text) {
  const auto high =
      std::count_if(Text.begin(), Text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return Text.empty() ? 0.0 : static_cast<double>(high) / static_cast<double>(Text.size());
}
