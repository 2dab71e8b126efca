// The launcher's own document, its style sheets, pictures, sounds and fonts:
// what the UI code relies on being there, read the way the launcher reads it.
#include <SDL3/SDL.h>
#include <SDL3_ttf/SDL_ttf.h>
#include <gtest/gtest.h>
#include "ui/backends/picture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/support/file_text.h"
#include "tests/ui/doc/log_capture.h"
#include "ui/doc/element.h"
#include "ui/doc/element_document.h"
#include "ui/doc/style.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBuiltAssets = fs::path(kv3test::binary_dir()) / "assets" / "launcher";

// The document as the launcher loads it: markup plus linked sheets, with
// whatever the engine logs while reading them.
struct LoadedDocument {
  LogCapture log;
  std::unique_ptr<doc::ElementDocument> document;

  LoadedDocument() {
    fs::path rml = kBuiltAssets / "ui" / "launcher.rml";
    document = doc::ElementDocument::FromMarkup(nullptr, kv3test::read_file(rml), rml.string());
  }
};

void Walk(doc::Element& element, const std::function<void(doc::Element&)>& visit) {
  visit(element);
  for (int i = 0; i < element.GetNumChildren(); ++i) Walk(*element.GetChild(i), visit);
}

TEST(LauncherDocument, LoadsWithItsSheetsAndNoComplaint) {
  LoadedDocument loaded;
  ASSERT_TRUE(loaded.document);
  EXPECT_EQ(loaded.log.problems, 0) << loaded.log.All();
  // Three linked sheets, each with rules: none was missed or read empty.
  EXPECT_GT(loaded.document->GetStyleSheet().rules.size(), 150u);
  loaded.document->UpdateDocument();
  EXPECT_EQ(loaded.log.problems, 0) << loaded.log.All();
}

TEST(LauncherDocument, HasEveryElementTheUiLooksFor) {
  LoadedDocument loaded;
  doc::ElementDocument& document = *loaded.document;

  for (const char* id : {"list", "more_up", "more_down", "update_notes", "update_more", "page_notes", "page_more"})
    EXPECT_NE(document.GetElementById(id), nullptr) << "no element with id " << id;

  doc::ElementList models;
  document.QuerySelectorAll(models, "[data-model]");
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0]->GetAttribute<std::string>("data-model", ""), "launcher");

  // Every place a screen puts buttons has an element that shows it; the
  // panels and the game page's rows name theirs through a binding.
  std::set<std::string> places;
  std::set<std::string> bound_places;
  Walk(document, [&](doc::Element& e) {
    if (const std::string* v = e.GetAttributeText("buttons")) places.insert(*v);
    if (const std::string* v = e.GetAttributeText("data-attr-buttons")) bound_places.insert(*v);
  });
  for (const char* place :
       {"foot", "find", "pick", "disc", "plates", "go", "found", "copies", "links", "row", "box", "ticks", "tabs"})
    EXPECT_TRUE(places.count(place)) << "no element shows the buttons of " << place;
  EXPECT_TRUE(bound_places.count("p.buttons"));
  EXPECT_TRUE(bound_places.count("r.buttons"));

  // A selected button marks its panel: each bound button group sits in one.
  doc::ElementList groups;
  document.QuerySelectorAll(groups, "[data-attr-buttons]");
  for (doc::Element* group : groups) EXPECT_NE(group->Closest(".panel"), nullptr);
}

// The names of the bound model and of its rows' members.
const std::set<std::string> kModelNames = {
    "screen", "head", "heading", "heading_kind", "game", "badge", "title", "words", "text", "path",
    "status", "status_kind", "package", "stage", "message", "percent", "picker", "variant", "fraction",
    "notes_size", "notes_width", "notes_gap", "notes_line", "lines", "items", "notes", "panels", "empty",
    "rows", "page_notes"};
const std::map<std::string, std::set<std::string>> kMembers = {
    {"line", {"text", "kind", "keep"}},
    {"item", {"name", "version", "state", "kind"}},
    {"panel", {"badge", "title", "buttons", "section", "on", "lines"}},
    {"string", {}},
};
// What each list holds.
const std::map<std::string, std::string> kListOf = {
    {"lines", "line"}, {"items", "item"}, {"notes", "string"}, {"panels", "panel"}, {"rows", "panel"},
    {"page_notes", "line"}, {"panel.lines", "line"}};

struct Names {
  std::vector<std::string> problems;
  // Loop variables in scope: name -> the kind of row, or "index".
  std::vector<std::map<std::string, std::string>> scopes;

  std::string KindOf(const std::string& name) const {
    for (auto it = scopes.rbegin(); it != scopes.rend(); ++it)
      if (auto found = it->find(name); found != it->end()) return found->second;
    return "";
  }

  // Checks every name path of an expression: a model name, or a loop
  // variable followed by members its rows have.
  void Check(const std::string& expression, const std::string& where) {
    size_t i = 0;
    while (i < expression.size()) {
      char c = expression[i];
      if (c == '\'' || c == '"') {
        size_t end = expression.find(c, i + 1);
        i = end == std::string::npos ? expression.size() : end + 1;
        continue;
      }
      if (!(std::isalpha(static_cast<unsigned char>(c)) || c == '_')) {
        ++i;
        continue;
      }
      std::vector<std::string> path;
      while (true) {
        size_t start = i;
        while (i < expression.size() && (std::isalnum(static_cast<unsigned char>(expression[i])) || expression[i] == '_'))
          ++i;
        path.push_back(expression.substr(start, i - start));
        if (i < expression.size() && expression[i] == '.') {
          ++i;
          continue;
        }
        break;
      }
      std::string kind = KindOf(path[0]);
      if (kind.empty()) {
        if (!kModelNames.count(path[0]))
          problems.push_back(where + ": '" + path[0] + "' is not bound");
        else if (path.size() > 1)
          problems.push_back(where + ": '" + path[0] + "' has no members");
        continue;
      }
      if (path.size() > 1 && (kind == "index" || !kMembers.at(kind).count(path[1])))
        problems.push_back(where + ": '" + path[0] + "." + path[1] + "' is not a member");
    }
  }

  void Visit(doc::Element& element) {
    std::map<std::string, std::string> scope;
    for (const auto& [name, value] : element.GetAttributes()) {
      if (name == "data-for") {
        // "row : list" or "row, index : list"
        size_t colon = value.find(':');
        std::string vars = value.substr(0, colon), list = value.substr(colon + 1);
        auto trim = [](std::string s) {
          s.erase(0, s.find_first_not_of(' '));
          s.erase(s.find_last_not_of(' ') + 1);
          return s;
        };
        list = trim(list);
        std::string row = trim(vars.substr(0, vars.find(',')));
        std::string list_kind = list;
        if (size_t dot = list.find('.'); dot != std::string::npos)
          list_kind = KindOf(list.substr(0, dot)) + list.substr(dot);
        Check(list, "data-for " + value);
        if (!kListOf.count(list_kind)) {
          problems.push_back("data-for " + value + ": " + list + " is not a list");
          continue;
        }
        scope[row] = kListOf.at(list_kind);
        if (size_t comma = vars.find(','); comma != std::string::npos) scope[trim(vars.substr(comma + 1))] = "index";
      }
    }
    scopes.push_back(scope);
    for (const auto& [name, value] : element.GetAttributes())
      if (name.starts_with("data-") && name != "data-for" && name != "data-model") Check(value, name + "=\"" + value + "\"");
    if (auto* text = dynamic_cast<doc::ElementText*>(&element)) {
      const std::string& t = text->GetText();
      for (size_t open = t.find("{{"); open != std::string::npos; open = t.find("{{", open + 2)) {
        size_t close = t.find("}}", open);
        if (close == std::string::npos) break;
        Check(t.substr(open + 2, close - open - 2), t.substr(open, close - open + 2));
      }
    }
    for (int i = 0; i < element.GetNumChildren(); ++i) Visit(*element.GetChild(i));
    scopes.pop_back();
  }
};

TEST(LauncherDocument, BindsOnlyNamesTheModelHas) {
  LoadedDocument loaded;
  Names names;
  names.Visit(*loaded.document);
  std::string all;
  for (const auto& p : names.problems) all += p + "\n";
  EXPECT_TRUE(names.problems.empty()) << all;

  // The checker itself notices a wrong name, a wrong member and a row used
  // outside its loop.
  doc::Element probe("div");
  probe.SetInnerRML(
      "<p>{{ stauts }}</p><div data-for=\"p : panels\"><p data-if=\"p.titel != ''\"/></div><p>{{ p.title }}</p>");
  Names wrong;
  wrong.Visit(probe);
  EXPECT_EQ(wrong.problems.size(), 3u);
}

// The UI writes each button as markup of this form; the sheets must give
// every kind of button and state a look of its own.
struct Styled {
  LogCapture log;
  std::unique_ptr<doc::ElementDocument> document;

  explicit Styled(const std::string& inside) {
    std::string rml = kv3test::read_file(kBuiltAssets / "ui" / "launcher.rml");
    // Buttons placed into the groups the way the UI fills them.
    auto put = [&](const std::string& place, const std::string& markup) {
      std::string key = "buttons=\"" + place + "\">";
      size_t at = rml.find(key);
      ASSERT_NE(at, std::string::npos) << place;
      rml.insert(at + key.size(), markup);
    };
    put("row", inside);
    document = doc::ElementDocument::FromMarkup(nullptr, rml, (kBuiltAssets / "ui" / "launcher.rml").string());
    document->UpdateDocument();
  }

  const doc::Style::ComputedValues& Of(const std::string& id) {
    doc::Element* e = document->GetElementById(id);
    EXPECT_NE(e, nullptr) << id;
    static doc::Style::ComputedValues none;
    return e ? e->GetComputedValues() : none;
  }
};

std::string Button(const std::string& id, const std::string& classes, bool sub = false) {
  std::string markup = "<btn id=\"" + id + "\" i=\"0\" class=\"" + classes +
                       "\"><fit id=\"" + id + "_label\" class=\"label\" least=\"11\" keep=\"3\" text=\"PLAY\"/>";
  if (sub) markup += "<fit id=\"" + id + "_sub\" class=\"sub\" least=\"10\" keep=\"0\" text=\"a sub text\"/>";
  return markup + "</btn>";
}

TEST(LauncherDocument, ButtonsLookDifferentWhenSelectedOrOff) {
  const std::vector<std::string> kinds = {"plate", "amber", "flat", "flat updates", "amber updates pulse",
                                          "flat tab", "flat tab current", "amber split"};
  std::string markup;
  for (size_t k = 0; k < kinds.size(); ++k) {
    std::string n = std::to_string(k);
    markup += Button("b" + n, kinds[k]) + Button("h" + n, kinds[k] + " hot") + Button("o" + n, kinds[k] + " off");
  }
  markup += Button("two", "plate two", true);
  Styled styled(markup);
  EXPECT_EQ(styled.log.problems, 0) << styled.log.All();

  auto look = [&](const std::string& id) {
    const auto& v = styled.Of(id);
    auto c = [](doc::Colourb x) {
      return std::to_string(x.red) + "," + std::to_string(x.green) + "," + std::to_string(x.blue) + "," +
             std::to_string(x.alpha);
    };
    return c(v.background_color()) + " " + c(v.border_top_color()) + " " + c(v.border_bottom_color()) + " " +
           c(styled.Of(id + "_label").color());
  };
  for (size_t k = 0; k < kinds.size(); ++k) {
    std::string n = std::to_string(k);
    EXPECT_NE(look("b" + n), look("h" + n)) << kinds[k] << ": selected looks the same";
    EXPECT_NE(look("b" + n), look("o" + n)) << kinds[k] << ": off looks the same";
    EXPECT_NE(look("h" + n), look("o" + n)) << kinds[k];
    // Labels are fitted into their button's width: they must be blocks.
    EXPECT_EQ(styled.Of("b" + n + "_label").display(), doc::Style::Display::Block) << kinds[k];
    EXPECT_EQ(styled.Of("b" + n + "_label").font_family(), "title") << kinds[k];
  }
  // Amber is the one to press, plates the usual, flat the quiet ones.
  EXPECT_NE(look("b0"), look("b1"));
  EXPECT_NE(look("b0"), look("b2"));
  EXPECT_NE(look("b1"), look("b2"));
  // The current tab stands out from the other.
  EXPECT_NE(look("b5"), look("b6"));
  EXPECT_EQ(styled.Of("two_sub").display(), doc::Style::Display::Block);
  EXPECT_LT(styled.Of("two_sub").font_size(), styled.Of("two_label").font_size());
}

TEST(LauncherDocument, MarkClassesShowAndHide) {
  Styled styled("<btn id=\"tick\" i=\"1\" class=\"tick\"><div class=\"mark\"><img id=\"tick_check\" src=\"check.png?13\"/></div>"
                "<fit class=\"label\" least=\"11\" keep=\"3\" text=\"A\"/><fit class=\"ver\" least=\"11\" text=\"1\"/>"
                "<fit class=\"state\" least=\"10\" text=\"waiting\"/></btn>"
                "<btn id=\"ticked\" i=\"2\" class=\"tick ticked\"><div class=\"mark\"><img id=\"ticked_check\" src=\"check.png?13\"/></div></btn>"
                "<btn id=\"gear\" i=\"3\" class=\"gear\"><img src=\"cog.png?21\"/></btn>"
                "<btn id=\"seg\" i=\"4\" class=\"seg\"><div class=\"divider\"/><img src=\"download.png?17\"/><div class=\"word\">UPDATE</div></btn>");
  EXPECT_EQ(styled.log.problems, 0) << styled.log.All();
  EXPECT_EQ(styled.Of("tick_check").visibility(), doc::Style::Visibility::Hidden);
  EXPECT_EQ(styled.Of("ticked_check").visibility(), doc::Style::Visibility::Visible);

  // The scroll marks are hidden until the UI says there is more.
  EXPECT_EQ(styled.Of("more_up").visibility(), doc::Style::Visibility::Hidden);
  styled.document->GetElementById("more_up")->SetClass("on", true);
  styled.document->UpdateDocument();
  EXPECT_EQ(styled.Of("more_up").visibility(), doc::Style::Visibility::Visible);

  // A selected card stands out.
  doc::ElementList cards;
  styled.document->QuerySelectorAll(cards, ".card");
  ASSERT_EQ(cards.size(), 1u);
  doc::Colourb plain = cards[0]->GetComputedValues().border_top_color();
  cards[0]->SetClass("hot", true);
  styled.document->UpdateDocument();
  EXPECT_NE(cards[0]->GetComputedValues().border_top_color(), plain);

  // An empty group takes no room.
  doc::ElementList foot;
  styled.document->QuerySelectorAll(foot, "[buttons=\"foot\"]");
  ASSERT_EQ(foot.size(), 1u);
  EXPECT_NE(foot[0]->GetComputedValues().display(), doc::Style::Display::None);
  foot[0]->SetClass("empty", true);
  styled.document->UpdateDocument();
  EXPECT_EQ(foot[0]->GetComputedValues().display(), doc::Style::Display::None);
}

// The launcher fits and wraps each text at a fixed size and line step
// before the document shows it; shown at another size it would spill out
// of its place or be cut short.
struct TextSize {
  const char* screen;
  const char* variant;
  const char* selector;
  const char* family;
  float size;
  float line;  // 0: not counted by the launcher
};

const TextSize kTextSizes[] = {
    {"main", "", "#top_status", "title", 12, 0},
    {"main", "", ".card .line", "body", 12, 0},
    {"main", "", ".package", "title", 12, 0},
    {"main", "updating", ".item-name", "title", 14, 0},
    {"main", "updating", ".item-version", "title", 14, 0},
    {"find", "", "#find .words", "title", 13, 0},
    {"find", "", "#find .status", "title", 13, 21},
    {"confirm", "ask", "#confirm .words", "title", 16, 25},
    {"confirm", "ask long", "#confirm .words", "title", 16, 25},
    {"confirm", "nomusic", "#confirm .words", "title", 15, 24},
    {"confirm", "found", "#confirm .words", "title", 14, 22},
    {"confirm", "place", "#confirm .words", "title", 14, 22},
    {"confirm", "place", "#confirm .path", "title", 14, 0},
    {"confirm", "ask", "#confirm .status", "title", 13, 21},
    {"work", "", "#work .stage", "title", 13, 0},
    {"work", "", "#work .message", "title", 10, 0},
    {"notes", "", "#notes .status", "title", 13, 0},
    {"data", "", "#data .words", "title", 16, 0},
    {"data", "", "#data .path", "title", 14, 0},
    {"data", "two", "#data .status", "title", 13, 0},
    {"update", "", "#update .words", "title", 13, 0},
    {"update", "", "#update .note-line", "title", 13, 0},
    {"copies", "", "#copies .words", "title", 13, 0},
    {"game", "ask", ".ask-line", "title", 13, 0},
    {"game", "", "#game .status", "title", 13, 0},
    {"game", "", ".row .line", "body", 12, 0},
    {"main", "", "#picker", "title", 13, 0},
};

TEST(LauncherDocument, TextsSitAtTheSizesTheyAreFittedAt) {
  LoadedDocument loaded;
  doc::ElementDocument& document = *loaded.document;
  doc::Element* frame = document.GetElementById("frame");
  ASSERT_NE(frame, nullptr);
  for (const TextSize& t : kTextSizes) {
    // What the bindings put on the frame for this screen.
    frame->SetAttribute<std::string>("screen", t.screen);
    frame->SetAttribute<std::string>("variant", t.variant);
    document.UpdateDocument();
    doc::Element* e = document.QuerySelector(t.selector);
    ASSERT_NE(e, nullptr) << t.selector;
    std::string where = std::string(t.screen) + " " + t.variant + " " + t.selector;
    EXPECT_EQ(e->GetComputedValues().font_family(), t.family) << where;
    EXPECT_FLOAT_EQ(e->GetComputedValues().font_size(), t.size) << where;
    if (t.line > 0) {
      EXPECT_FLOAT_EQ(e->GetComputedValues().line_height(), t.line) << where;
    }
  }
  EXPECT_EQ(loaded.log.problems, 0) << loaded.log.All();
}

// --- what the build puts beside the program ----------------------------------

struct Picture {
  int width = 0;
  int height = 0;
  bool transparent = false;  // some pixel is not fully opaque
};

// Decoded the way the launcher decodes its pictures.
Picture Decode(const fs::path& path) {
  Picture p;
  sdlfe::SurfacePtr surface = sdlfe::read_png(path);
  if (!surface) return {};
  p.width = surface->w;
  p.height = surface->h;
  p.transparent = !sdlfe::fully_opaque(surface.get());
  return p;
}

TEST(LauncherAssets, EveryPictureTheScreensNameDecodes) {
  // Named by the document, by the button markup the UI writes, and the
  // built-in games' badges. Each is drawn large enough for a 4K window.
  struct Wanted {
    const char* name;
    int at_least;  // pixels wide
  };
  const Wanted pictures[] = {{"emblem.png", 200},     {"check.png", 58},       {"cog.png", 95},
                             {"download.png", 77},    {"more_up.png", 48},     {"more_down.png", 48},
                             {"badge_kv3.png", 256},  {"badge_qm.png", 256},   {"badge_kv1.png", 256},
                             {"badge_kv1r.png", 256}, {"badge_osr.png", 256},  {"badge_osrm.png", 256},
                             {"badge_vdr.png", 256}};
  for (const Wanted& w : pictures) {
    Picture p = Decode(kBuiltAssets / w.name);
    EXPECT_GE(p.width, w.at_least) << w.name;
    EXPECT_GT(p.height, 0) << w.name;
    // Badges keep their own see-through corners; the launcher would key an
    // opaque one as if it were drawn on black.
    if (std::string(w.name).starts_with("badge_")) {
      EXPECT_TRUE(p.transparent) << w.name;
    }
  }
  // The emblem is drawn on black for the launcher to key.
  EXPECT_FALSE(Decode(kBuiltAssets / "emblem.png").transparent);

  // Every picture the document names literally is among them.
  std::string rml = kv3test::read_file(kBuiltAssets / "ui" / "launcher.rml");
  for (size_t at = rml.find(" src=\""); at != std::string::npos; at = rml.find(" src=\"", at + 1)) {
    std::string name = rml.substr(at + 6, rml.find_first_of("?\"", at + 6) - at - 6);
    EXPECT_GT(Decode(kBuiltAssets / name).width, 0) << name;
  }
}

TEST(LauncherAssets, MenuSoundsAreShortPcmThatSdlReads) {
  std::map<std::string, int> peaks;
  for (const char* name : {"hover.wav", "click.wav"}) {
    fs::path path = kBuiltAssets / name;
    SDL_AudioSpec format{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    ASSERT_TRUE(SDL_LoadWAV(path.string().c_str(), &format, &data, &length)) << name << ": " << SDL_GetError();
    EXPECT_EQ(format.format, SDL_AUDIO_S16LE) << name;
    EXPECT_EQ(format.channels, 1) << name;
    EXPECT_EQ(format.freq, 44100) << name;
    // Long enough to hear, short enough that quick moves do not smear.
    double seconds = length / 2.0 / format.freq;
    EXPECT_GT(seconds, 0.01) << name;
    EXPECT_LT(seconds, 0.2) << name;
    // Not silent, and not clipped.
    int peak = 0;
    for (Uint32 i = 0; i + 1 < length; i += 2) {
      int sample = static_cast<Sint16>(data[i] | (data[i + 1] << 8));
      peak = std::max(peak, std::abs(sample));
    }
    EXPECT_GT(peak, 1000) << name;
    EXPECT_LT(peak, 32000) << name;
    peaks[name] = peak;
    SDL_free(data);
  }
  // The rollover is the softer of the two: it sounds on every move.
  EXPECT_LT(peaks["hover.wav"], peaks["click.wav"]);
}

TEST(LauncherAssets, FontsCarryTheCharactersTheScreensShow) {
  ASSERT_TRUE(TTF_Init());
  // The arrow of version changes, the dot between card lines, the ellipsis
  // of fitted texts, and the no-break space of widened ones.
  const Uint32 needed[] = {'A', 'z', '0', 0x2192, 0x00B7, 0x2026, 0x00A0};
  for (const char* name : {"font.ttf", "font_body.ttf"}) {
    TTF_Font* font = TTF_OpenFont((kBuiltAssets / name).string().c_str(), 16);
    ASSERT_NE(font, nullptr) << name << ": " << SDL_GetError();
    for (Uint32 c : needed) EXPECT_TRUE(TTF_FontHasGlyph(font, c)) << name << " lacks U+" << std::hex << c;
    TTF_CloseFont(font);
  }
  TTF_Quit();
}

}  // namespace
