/*
 * Builds an element tree from tag markup with a forgiving single-pass reader that keeps a stack of
 * open tags. Run alternates between ReadText and ReadMarkup. Start tags append elements under the
 * top entry, end tags pop back to their nearest match, and text merges into the last text child.
 * In document mode the rml/head/body wrappers add no elements, and head content is dropped except
 * the title. Style blocks and rcss links are collected into the result. Problems are logged with a
 * line number and never stop parsing.
 */
#include "ui/doc/markup_parser.h"

#include <algorithm>

#include "ui/doc/element.h"
#include "ui/doc/log.h"
#include "ui/doc/text_util.h"

namespace doc {
namespace {

// Deeper nesting is flattened into the deepest allowed element, so that
// destroying, styling and laying out the tree never runs out of stack.
constexpr size_t max_depth = 128;
// A broken file should not flood the log.
constexpr int max_reported = 20;

// Bytes of 0x80 and above pass, so UTF-8 encoded names are read whole.
bool IsMarkupNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == ':' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

// A '<' followed by a digit, '-', '.' or a space is therefore not a tag and goes to the stray '<'
// branch.
bool IsMarkupNameStart(char c) { return IsMarkupNameChar(c) && c != '-' && c != '.' && !(c >= '0' && c <= '9'); }

bool IsVoidTag(StringView tag) {
  return tag == "img" || tag == "link" || tag == "br" || tag == "hr" || tag == "meta" || tag == "input";
}

struct OpenTag {
  String tag;
  Element* element = nullptr;  // where children go
  bool drop_content = false;   // inside <head>: text and elements are not shown
};

class MarkupParser {
 public:
  MarkupParser(StringView text, StringView source, Element& target, MarkupMode mode, MarkupResult& result)
      : text_(text), source_(source), mode_(mode), result_(result) {
    // The root entry has an empty tag and sits at index 0. Every pop loop stops above it, so the
    // stack is never empty and Top() is always valid.
    stack_.push_back({"", &target, false});
  }

  void Run() {
    while (pos_ < text_.size()) {
      if (text_[pos_] == '<')
        ReadMarkup();
      else
        ReadText();
    }
    // Wrappers are allowed to stay open silently; any other element left open is reported, from
    // the innermost outwards.
    for (size_t i = stack_.size() - 1; i > 0; --i)
      if (!IsWrapper(stack_[i].tag)) Warn("<" + stack_[i].tag + "> is never closed");
    if (reported_ > max_reported)
      Log::Message(Log::LT_WARNING, String(source_) + ": " + std::to_string(reported_ - max_reported) +
                                        " further markup problems not reported");
  }

 private:
  bool IsWrapper(const String& tag) const {
    return mode_ == MarkupMode::Document && (tag == "rml" || tag == "head" || tag == "body");
  }

  void Warn(const String& message) {
    // The early return comes before the newline count, so only the first max_reported warnings pay
    // for scanning the text up to pos_.
    if (++reported_ > max_reported) return;
    int line = 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + std::min(pos_, text_.size()), '\n'));
    Log::Message(Log::LT_WARNING, String(source_) + ":" + std::to_string(line) + ": " + message);
  }

  OpenTag& Top() { return stack_.back(); }

  void AddText(const String& text) {
    if (Top().drop_content) {
      // Head content is dropped, but text whose top entry is a title element is collected as the
      // result's title.
      if (Top().tag == "title") result_.title += text;
      return;
    }
    Element* parent = Top().element;
    // Text after a comment or CDATA joins the previous text node, so "a<!-- x -->b" yields a
    // single node "ab". Whitespace is appended here too, before the trim check below.
    if (Element* last = parent->GetLastChild(); last && last->GetTagName() == "#text") {
      auto* node = static_cast<ElementText*>(last);
      node->SetText(node->GetText() + text);
      return;
    }
    // White space between tags is layout noise, not content.
    if (text::Trim(text).empty()) return;
    parent->AppendChild(std::make_unique<ElementText>(text));
  }

  void ReadText() {
    size_t start = pos_;
    String raw;      // plain text still to be decoded
    String decoded;  // text decoded so far
    int problems = 0;
    while (pos_ < text_.size() && text_[pos_] != '<') {
      if (text_.compare(pos_, 2, "{{") == 0) {
        // A binding expression may hold '<', '>' and '&&' as operators; it
        // is decoded without complaint about bare ampersands.
        size_t end = text_.find("}}", pos_ + 2);
        // Without a closing "}}", only the "{{" itself is taken as the expression and reading
        // continues after it.
        size_t stop = end == StringView::npos ? pos_ + 2 : end + 2;
        decoded += DecodeEntities(raw, &problems);
        raw.clear();
        // No problems counter is passed, so bare '&' and '&&' inside the expression are not
        // reported.
        decoded += DecodeEntities(text_.substr(pos_, stop - pos_));
        pos_ = stop;
        continue;
      }
      if (text_[pos_] == '>') Warn("stray '>' in text");
      raw += text_[pos_++];
    }
    decoded += DecodeEntities(raw, &problems);
    if (problems) {
      size_t here = pos_;
      // pos_ is moved back for the warning alone, so its line number points at where the text run
      // began; the entities in the text are still decoded as far as they can be.
      pos_ = start;
      Warn("unknown or broken entity in '" + text::Excerpt(text::Trim(text_.substr(start, here - start))) +
           "'; kept as written");
      pos_ = here;
    }
    AddText(decoded);
  }

  void ReadMarkup() {
    StringView rest = text_.substr(pos_);
    if (rest.starts_with("<!--")) {
      size_t end = text_.find("-->", pos_ + 4);
      if (end == StringView::npos) {
        Warn("comment is never closed");
        pos_ = text_.size();
      } else {
        pos_ = end + 3;
      }
    } else if (rest.starts_with("<![CDATA[")) {
      size_t end = text_.find("]]>", pos_ + 9);
      size_t stop = end == StringView::npos ? text_.size() : end;
      if (end == StringView::npos) Warn("CDATA section is never closed");
      // CDATA content is added as is, with no entity decoding. If it is unclosed, it runs to the
      // end of the text.
      AddText(String(text_.substr(pos_ + 9, stop - pos_ - 9)));
      pos_ = end == StringView::npos ? text_.size() : end + 3;
    } else if (rest.starts_with("<!") || rest.starts_with("<?")) {
      size_t end = text_.find('>', pos_);
      if (end == StringView::npos) Warn("declaration is never closed");
      pos_ = end == StringView::npos ? text_.size() : end + 1;
    } else if (rest.starts_with("</")) {
      ReadEndTag();
    } else if (rest.size() > 1 && IsMarkupNameStart(rest[1])) {
      ReadStartTag();
    } else {
      Warn("stray '<' in text");
      ++pos_;
      // A stray '<' becomes literal text rather than being dropped.
      AddText("<");
    }
  }

  String ReadName() {
    size_t start = pos_;
    while (pos_ < text_.size() && IsMarkupNameChar(text_[pos_])) ++pos_;
    // Names are lowercased, so tags and attributes match case-insensitively.
    return text::Lower(text_.substr(start, pos_ - start));
  }

  void SkipSpace() {
    while (pos_ < text_.size() && text::IsSpace(text_[pos_])) ++pos_;
  }

  void ReadEndTag() {
    pos_ += 2;
    String tag = ReadName();
    size_t end = text_.find('>', pos_);
    if (end == StringView::npos) {
      Warn("end tag </" + tag + "> is never closed");
      pos_ = text_.size();
      return;
    }
    if (!text::Trim(text_.substr(pos_, end - pos_)).empty()) Warn("junk in end tag </" + tag + ">");
    pos_ = end + 1;
    // End tags of void elements are ignored, since those elements were never pushed.
    if (IsVoidTag(tag)) return;
    // The search runs from the top for the nearest open tag with this name. resize(i) pops that
    // tag and every tag above it, and index 0 is never matched, even for an empty name from "</>".
    for (size_t i = stack_.size() - 1; i > 0; --i) {
      if (stack_[i].tag != tag) continue;
      for (size_t j = stack_.size() - 1; j > i; --j)
        if (!IsWrapper(stack_[j].tag)) Warn("<" + stack_[j].tag + "> closed by </" + tag + ">");
      stack_.resize(i);
      return;
    }
    Warn("end tag </" + tag + "> matches no open element; skipped");
  }

  // Reads attributes up to '>' or '/>'. False when the tag is broken; pos_
  // is then where reading goes on.
  bool ReadAttributes(std::vector<std::pair<String, String>>& attributes, bool& self_closing) {
    while (true) {
      SkipSpace();
      if (pos_ >= text_.size()) {
        Warn("tag is never closed");
        return false;
      }
      char c = text_[pos_];
      if (c == '>') {
        ++pos_;
        return true;
      }
      if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>') {
        pos_ += 2;
        self_closing = true;
        return true;
      }
      if (c == '<') {
        Warn("'<' inside a tag; tag skipped");
        return false;
      }
      size_t start = pos_;
      while (pos_ < text_.size() && !text::IsSpace(text_[pos_]) && text_[pos_] != '=' && text_[pos_] != '>' &&
             text_[pos_] != '<' && text_[pos_] != '"' && text_[pos_] != '\'' &&
             !(text_[pos_] == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>'))
        ++pos_;
      // A '/' that is not followed by '>' counts as a name character, so "a/b" is read as a single
      // attribute name.
      String name = text::Lower(text_.substr(start, pos_ - start));
      if (name.empty()) {
        // An empty name only happens on '=' or a quote; that one character is skipped and reading
        // goes on.
        Warn(String("unexpected '") + c + "' in a tag; skipped");
        ++pos_;
        continue;
      }
      SkipSpace();
      String value;
      if (pos_ < text_.size() && text_[pos_] == '=') {
        ++pos_;
        SkipSpace();
        if (pos_ < text_.size() && (text_[pos_] == '"' || text_[pos_] == '\'')) {
          char quote = text_[pos_];
          size_t end = text_.find(quote, pos_ + 1);
          if (end == StringView::npos) {
            Warn("attribute '" + name + "' has an unclosed quote");
            pos_ = text_.size();
            return false;
          }
          value = String(text_.substr(pos_ + 1, end - pos_ - 1));
          pos_ = end + 1;
        } else {
          size_t vstart = pos_;
          while (pos_ < text_.size() && !text::IsSpace(text_[pos_]) && text_[pos_] != '>' && text_[pos_] != '<' &&
                 !(text_[pos_] == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>'))
            ++pos_;
          // An unquoted value stops at white space, '<', '>' or "/>", so in a=1/> the value is 1
          // and the tag is self-closing.
          value = String(text_.substr(vstart, pos_ - vstart));
        }
        int problems = 0;
        value = DecodeEntities(value, &problems);
        if (problems) Warn("unknown or broken entity in attribute '" + name + "'; kept as written");
      }
      auto same = [&](const auto& a) { return a.first == name; };
      // If an attribute is repeated, the last value wins, while the first position is kept.
      if (auto it = std::find_if(attributes.begin(), attributes.end(), same); it != attributes.end())
        it->second = value;
      else
        attributes.emplace_back(name, value);
    }
  }

  static const String* Find(const std::vector<std::pair<String, String>>& attributes, const String& name) {
    for (const auto& [key, value] : attributes)
      if (key == name) return &value;
    return nullptr;
  }

  void ReadStartTag() {
    ++pos_;
    String tag = ReadName();
    std::vector<std::pair<String, String>> attributes;
    bool self_closing = false;
    // On a broken tag nothing is added, and pos_ is left at the '<' or the end so that reading can
    // resume there.
    if (!ReadAttributes(attributes, self_closing)) return;
    if (tag == "style") {
      // The style body is consumed in every mode, so CSS text never becomes content, even when the
      // sheet is then dropped.
      ReadStyle(self_closing);
      return;
    }
    if (tag == "link") {
      AddLink(attributes);
      return;
    }
    if (IsWrapper(tag)) {
      if (tag == "body")
        for (const auto& [name, value] : attributes) Top().element->SetAttributeText(name, value);
      // Wrapper entries reuse the current element, so their children land in the target. Head
      // entries drop content, and a self-closing wrapper pushes nothing.
      if (!self_closing) stack_.push_back({tag, Top().element, tag == "head"});
      return;
    }
    bool is_void = self_closing || IsVoidTag(tag);
    if (Top().drop_content) {
      // Non-void elements inside head are pushed with drop_content, so their text disappears too,
      // except a title's.
      if (!is_void) stack_.push_back({tag, Top().element, true});
      return;
    }
    // The stack also counts the root, wrapper and dropped entries. Past the limit, a tag is pushed
    // with the current element and its attributes are discarded, so everything deeper becomes
    // children of the deepest real element.
    if (stack_.size() > max_depth) {
      if (!too_deep_reported_) Warn("elements nested too deeply; deeper ones are flattened");
      too_deep_reported_ = true;
      if (!is_void) stack_.push_back({tag, Top().element, false});
      return;
    }
    auto element = std::make_unique<Element>(tag);
    for (const auto& [name, value] : attributes) element->SetAttributeText(name, value);
    Element* added = Top().element->AppendChild(std::move(element));
    if (!is_void) stack_.push_back({tag, added, false});
  }

  void ReadStyle(bool self_closing) {
    String sheet;
    if (!self_closing) {
      size_t end = pos_;
      while (true) {
        end = text_.find("</", end);
        // The search skips other end tags such as "</b" and stops at "</style" written in any
        // case.
        if (end == StringView::npos || text::Lower(text_.substr(end + 2, 5)) == "style") break;
        end += 2;
      }
      if (end == StringView::npos) {
        Warn("<style> is never closed");
        sheet = String(text_.substr(pos_));
        pos_ = text_.size();
      } else {
        sheet = String(text_.substr(pos_, end - pos_));
        size_t close = text_.find('>', end);
        pos_ = close == StringView::npos ? text_.size() : close + 1;
      }
    }
    if (mode_ == MarkupMode::Fragment) {
      Warn("<style> is only read in a document; skipped");
      return;
    }
    result_.styles.push_back({false, sheet});
  }

  void AddLink(const std::vector<std::pair<String, String>>& attributes) {
    const String* type = Find(attributes, "type");
    const String* href = Find(attributes, "href");
    // Links of other types are ignored without a warning, and this check runs before the mode
    // check. In fragment mode, therefore, only rcss links are reported.
    if (!type || text::Lower(*type) != "text/rcss") return;  // other kinds of link carry nothing we use
    if (mode_ == MarkupMode::Fragment) {
      Warn("<link> is only read in a document; skipped");
      return;
    }
    if (!href || href->empty()) {
      Warn("style sheet link without href; skipped");
      return;
    }
    // Linked sheets are stored with true and their href; inline sheets at 771 are stored with
    // false and their text.
    result_.styles.push_back({true, *href});
  }

  StringView text_;
  StringView source_;
  MarkupMode mode_;
  MarkupResult& result_;
  std::vector<OpenTag> stack_;
  size_t pos_ = 0;
  int reported_ = 0;
  bool too_deep_reported_ = false;
};

std::optional<std::uint32_t> ParseCodePoint(StringView digits, int base) {
  // Eight digits always fit in uint32: 0xFFFFFFFF in hex and 99999999 in decimal, so the loop
  // cannot wrap.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
  }
  return value;
}

}  // namespace

void ParseMarkup(StringView markup, StringView source, Element& target, MarkupMode mode, MarkupResult& result) {
  // Each call uses a new parser, so no state carries over between calls.
  MarkupParser(markup, source, target, mode, result).Run();
}

// problems may be null, in which case nothing is counted. Each undecodable '&' is copied through
// as is, and the characters after it are then read as plain text.
String DecodeEntities(StringView text, int* problems) {
  String out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '&') {
      out += c;
      ++i;
      continue;
    }
    size_t semicolon = text.find(';', i + 1);
    // Entities are short; a far semicolon belongs to something else.
    if (semicolon == StringView::npos || semicolon - i > 12) {
      if (problems) ++*problems;
      out += c;
      ++i;
      continue;
    }
    StringView name = text.substr(i + 1, semicolon - i - 1);
    bool known = true;
    if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "amp") out += '&';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name == "nbsp") out += "\xC2\xA0";
    else if (name.starts_with("#x") || name.starts_with("#X")) {
      auto cp = ParseCodePoint(name.substr(2), 16);
      // Zero, surrogates and values above 0x10FFFF are counted as problems, but they are still
      // passed to AppendUtf8.
      if (cp && (*cp == 0 || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) && problems) ++*problems;
      if (cp) text::AppendUtf8(out, *cp);
      known = cp.has_value();
    } else if (name.starts_with('#')) {
      auto cp = ParseCodePoint(name.substr(1), 10);
      if (cp && (*cp == 0 || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) && problems) ++*problems;
      if (cp) text::AppendUtf8(out, *cp);
      known = cp.has_value();
    } else {
      // Any other name, including "&#;" with no digits, falls through to the literal-'&' branch.
      known = false;
    }
    if (!known) {
      if (problems) ++*problems;
      out += c;
      ++i;
      continue;
    }
    i = semicolon + 1;
  }
  return out;
}

}  // namespace doc
