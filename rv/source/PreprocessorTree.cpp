/*
 * Parses preprocessor source into a tree, resolves #ifdef and #ifndef blocks for a given name, and
 * writes the tree back as text. The parser keeps each byte, so an unedited tree writes out as it
 * was read. A plain directive holds its indentation as text and the rest of its line as a child. A
 * block's children stand in fixed order: condition line, body, then for each #elif, #else or
 * #endif a marker node, its line and, except after #endif, a body. Nodes own their children, and
 * simplify() tidies up after editing.
 */
#include "rv/PreprocessorTree.h"

#include <cstring>
#include <utility>

namespace Rv {

namespace {

struct Directive {
  const char* word;
  s32 kind;
};

// Used both ways, to recognise a word and to write it back. The kinds must differ from 0, which
// stands for no directive and for the end of the text.
constexpr Directive kDirectives[] = {
    {"ifdef", CppTree::kIfdef},   {"ifndef", CppTree::kIfndef}, {"if", CppTree::kIf},
    {"elif", CppTree::kElif},     {"else", CppTree::kElse},     {"endif", CppTree::kEndif},
    {"define", CppTree::kDefine}, {"undef", CppTree::kUndef},   {"warning", CppTree::kWarning},
    {"error", CppTree::kError},   {"line", CppTree::kLine},     {"pragma", CppTree::kPragma},
};

const char* keywordOf(s32 kind) {
  for (const Directive& d : kDirectives) {
    if (d.kind == kind) return d.word;
  }
  return "";
}

bool isIdentifierChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The directive named by the identifier, or 0.
s32 directiveKind(const char* word, s32 length) {
  for (const Directive& d : kDirectives) {
    // Comparing lengths as well keeps if from matching the start of ifdef.
    if (static_cast<s32>(std::strlen(d.word)) == length && std::memcmp(d.word, word, std::size_t(length)) == 0) return d.kind;
  }
  return 0;
}

bool isBlock(s32 kind) { return kind == CppTree::kIf || kind == CppTree::kIfdef || kind == CppTree::kIfndef; }

void append(DynamicArray<char>& out, const PureString& text) {
  if (text.length() > 0) out.addArray(StaticArray<const char>(text.data(), text.length()));
}

void append(DynamicArray<char>& out, const char* text) { append(out, PureString(text)); }

s32 lineFeedsIn(const PureString& text) {
  s32 n = 0;
  for (char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

void lineFeeds(DynamicArray<char>& out, s32 n) {
  // Old content goes first, so the line feeds of a text must be counted before it is overwritten
  // here.
  out.resize(0);
  for (s32 i = 0; i < n; ++i) out.add('\n');
}

// True when the line holds anything but white space and comments.
bool hasContent(const CppTree& node) {
  if (node.kind() == CppTree::kText) {
    for (char c : node.text()) {
      if (!isSpace(c)) return true;
    }
    return false;
  }
  if (node.kind() == CppTree::kComment) return false;
  for (const CppTree* c = node.firstChild(); c; c = c->next()) {
    if (hasContent(*c)) return true;
  }
  return false;
}

// The line's text with comments as spaces.
void conditionText(const CppTree& node, DynamicArray<char>& out) {
  if (node.kind() == CppTree::kText) {
    append(out, node.text());
  } else if (node.kind() == CppTree::kComment) {
    // A space keeps the words on either side of a comment apart.
    out.add(' ');
  } else {
    for (const CppTree* c = node.firstChild(); c; c = c->next()) conditionText(*c, out);
  }
}

}  // namespace

// Reads a text line by line into a tree. Bodies end at #elif, #else,
// #endif or the end of the text.
class CppTreeParser {
 public:
  static constexpr s32 kFailed = -1;
  static constexpr s32 kEndOfText = 0;

  CppTreeParser(const PureString& text, TextFileMessages& messages)
      : m_p(text.data()), m_end(text.data() + text.length()), m_messages(messages) {}

  void error(const PureString& message) { m_messages.add(message); }

  // Lines into seq up to a directive that ends a body (its kind, with the
  // spaces in front of it in m_indent) or the end of the text.
  s32 body(CppTree& seq, s32 depth) {
    while (m_p < m_end) {
      // Each round begins at the start of a line. Inside a comment or string carried over from the
      // line before, a # is ordinary text.
      if (m_state == kCode) {
        const char* hash = m_p;
        while (hash < m_end && (*hash == ' ' || *hash == '\t')) ++hash;
        if (hash < m_end && *hash == '#') {
          const char* word = hash + 1;
          const char* wordEnd = word;
          while (wordEnd < m_end && isIdentifierChar(*wordEnd)) ++wordEnd;
          const s32 kind = directiveKind(word, static_cast<s32>(wordEnd - word));
          // An unknown word such as include leaves m_p alone, and the line is stored as text.
          if (kind != 0) {
            const PureString indent(m_p, static_cast<s32>(hash - m_p));
            m_p = wordEnd;
            if (kind == CppTree::kElif || kind == CppTree::kElse || kind == CppTree::kEndif) {
              // Kept for blockRest(), which creates the marker node.
              m_indent = indent;
              return kind;
            }
            if (kind == CppTree::kLine) {
              // A #line node's text begins after the keyword, so its indentation goes into a text
              // node in front.
              seq.addText(indent);
              if (!lineDirective(seq)) return kFailed;
              continue;
            }
            // Bounds the recursion between body() and blockRest(), and with it the depth of the
            // functions that walk the tree.
            if (isBlock(kind) && depth >= CppTree::kMaxNesting) {
              error("nesting too deep");
              return kFailed;
            }
            CppTree* directive = seq.appendNew(kind);
            directive->setText(indent);
            if (!parameter(*directive->appendNew(CppTree::kSequence))) return kFailed;
            if (isBlock(kind) && !blockRest(*directive, depth + 1)) return kFailed;
            continue;
          }
        }
      }
      restOfLine(seq, false);
    }
    return kEndOfText;
  }

 private:
  enum State { kCode, kInComment, kInString };

  // Counts a line feed (#line may have set any number).
  void nextLine() {
    if (m_messages.line() < 0x7FFFFFFF) ++m_messages.line();
  }

  void errorAt(s32 line, const PureString& message) {
    const s32 current = m_messages.line();
    m_messages.setLine(line);
    error(message);
    m_messages.setLine(current);
  }

  // What follows the condition line of a block.
  bool blockRest(CppTree& block, s32 depth) {
    bool sawElse = false;
    s32 end = body(*block.appendNew(CppTree::kSequence), depth);
    for (;;) {
      if (end == kFailed) return false;
      // The text ended without #endif, or an #elif or a second #else came after #else.
      if (end == kEndOfText || (sawElse && end == CppTree::kElif) || (sawElse && end == CppTree::kElse)) {
        error("error");
        return false;
      }
      block.appendNew(end)->setText(m_indent);
      CppTree& line = *block.appendNew(CppTree::kSequence);
      if (end == CppTree::kElif) {
        if (!parameter(line)) return false;
      } else {
        // Whatever follows #else or #endif is kept, and may be empty.
        directiveLine(line);
      }
      if (end == CppTree::kEndif) return true;
      sawElse = sawElse || end == CppTree::kElse;
      end = body(*block.appendNew(CppTree::kSequence), depth);
    }
  }

  // The rest of a directive's line, which must hold a parameter.
  bool parameter(CppTree& line) {
    // Noted first, since a block comment may carry the line count past the directive.
    const s32 at = m_messages.line();
    directiveLine(line);
    if (hasContent(line)) return true;
    errorAt(at, "parameter expected");
    return false;
  }

  // The rest of a directive's line: a block comment begun there extends it,
  // a string literal ends with it.
  void directiveLine(CppTree& line) {
    restOfLine(line, true);
    // Otherwise a quote left open in, say, an #error line would hide the directives after it.
    if (m_state == kInString) m_state = kCode;
  }

  // #line: a decimal number and an optional quoted file name, which apply
  // from the next line on. The node keeps the text as written.
  bool lineDirective(CppTree& seq) {
    const s32 at = m_messages.line();
    const char* start = m_p;
    const char* q = m_p;
    while (q < m_end && (*q == ' ' || *q == '\t')) ++q;
    s64 number = 0;
    const char* digits = q;
    while (q < m_end && *q >= '0' && *q <= '9') {
      // Stops growing once past the s32 range, so the s64 cannot overflow however many digits
      // follow; the value is clamped below.
      if (number < 0x7FFFFFFF) number = number * 10 + (*q - '0');
      ++q;
    }
    if (q == digits) {
      errorAt(at, "parameter expected");
      return false;
    }
    while (q < m_end && (*q == ' ' || *q == '\t')) ++q;
    PureString file;
    if (q < m_end && *q == '"') {
      const char* name = q + 1;
      const char* close = name;
      while (close < m_end && *close != '"' && *close != '\n') ++close;
      // Without a closing quote on the line, the file name stays null and the current one is kept.
      if (close < m_end && *close == '"') file = PureString(name, static_cast<s32>(close - name));
    }
    const char* end = q;
    while (end < m_end && *end != '\n') ++end;
    if (end < m_end) ++end;
    CppTree* node = seq.appendNew(CppTree::kLine);
    node->setText(PureString(start, static_cast<s32>(end - start)));
    m_p = end;
    m_messages.setLine(static_cast<s32>(number > 0x7FFFFFFF ? 0x7FFFFFFF : number));
    if (!file.isNull()) m_messages.setFileName(file);
    return true;
  }

  // Text and comments up to and including the next line feed (or over a
  // whole block comment in a directive line).
  void restOfLine(CppTree& target, bool directive) {
    while (m_p < m_end) {
      if (m_state == kInComment) {
        if (!comment(target, m_p, directive)) return;
        continue;
      }
      if (m_state == kInString) {
        // In ordinary text the state stays kInString over the line feed, so the string goes on in
        // the next line.
        const char* q = m_p;
        while (q < m_end && *q != '"' && *q != '\n') {
          // Steps over an escaped quote, but not over a line feed, which must be counted.
          if (*q == '\\' && q + 1 < m_end && q[1] != '\n') ++q;
          ++q;
        }
        if (q < m_end && *q == '"') {
          m_state = kCode;
          ++q;
        } else if (q < m_end) {
          ++q;
          nextLine();
          target.addText(take(q));
          return;
        }
        target.addText(take(q));
        continue;
      }
      const char* q = m_p;
      while (q < m_end) {
        const char c = *q;
        if (c == '\n') {
          nextLine();
          target.addText(take(q + 1));
          return;
        }
        if (c == '"') {
          target.addText(take(q + 1));
          m_state = kInString;
          break;
        }
        if (c == '/' && q + 1 < m_end && q[1] == '*') {
          target.addText(take(q));
          m_state = kInComment;
          // Scanning starts behind the opening sign, so its star cannot also close the comment.
          if (!comment(target, m_p + 2, directive)) return;
          break;
        }
        if (c == '/' && q + 1 < m_end && q[1] == '/') {
          target.addText(take(q));
          const char* e = q;
          while (e < m_end && *e != '\n') ++e;
          // Stops before the line feed, which the next round takes as text and counts.
          target.addComment(take(e));
          break;
        }
        ++q;
      }
      if (q >= m_end) target.addText(take(m_end));
    }
  }

  // A block comment from m_p, searched for its end from scan on. False
  // when the line ended inside it (outside directive lines).
  bool comment(CppTree& target, const char* scan, bool directive) {
    const char* q = scan;
    while (q < m_end) {
      if (q[0] == '*' && q + 1 < m_end && q[1] == '/') {
        m_state = kCode;
        target.addComment(take(q + 2));
        return true;
      }
      if (*q == '\n') {
        nextLine();
        if (!directive) {
          target.addComment(take(q + 1));
          return false;
        }
      }
      ++q;
    }
    target.addComment(take(m_end));
    return false;
  }

  // The text from m_p to end, which becomes the new m_p.
  PureString take(const char* end) {
    const PureString text(m_p, static_cast<s32>(end - m_p));
    m_p = end;
    return text;
  }

  const char* m_p;
  const char* m_end;
  TextFileMessages& m_messages;
  State m_state = kCode;
  PureString m_indent;
};

// --- Construction and editing

CppTree::CppTree(const CppTree& other) : m_kind(other.m_kind), m_text(other.m_text) {
  for (const CppTree* c = other.m_first; c; c = c->m_next) appendChild(new CppTree(*c));
}

CppTree& CppTree::operator=(const CppTree& other) {
  if (this != &other) {
    // Copied before anything is deleted, as other may lie below this node.
    CppTree copy(other);
    deleteChildren();
    takeContent(copy);
  }
  return *this;
}

CppTree::~CppTree() { deleteChildren(); }

void CppTree::deleteChildren() { deleteChildrenExcept(nullptr); }

void CppTree::deleteChildrenExcept(CppTree* node) {
  CppTree* c = m_first;
  while (c) {
    CppTree* next = c->m_next;
    if (c != node) {
      unlink(c);
      delete c;
    }
    c = next;
  }
}

s32 CppTree::childCount() const {
  s32 n = 0;
  for (const CppTree* c = m_first; c; c = c->m_next) ++n;
  return n;
}

// Takes ownership of child, which must not be in another list.
void CppTree::appendChild(CppTree* child) {
  child->m_parent = this;
  child->m_previous = m_last;
  child->m_next = nullptr;
  if (m_last) {
    m_last->m_next = child;
  } else {
    m_first = child;
  }
  m_last = child;
}

CppTree* CppTree::appendNew(s32 kind) {
  CppTree* child = new CppTree(kind);
  appendChild(child);
  return child;
}

// Hands child back to the caller, who must delete it or append it elsewhere.
void CppTree::unlink(CppTree* child) {
  if (child->m_previous) {
    child->m_previous->m_next = child->m_next;
  } else {
    m_first = child->m_next;
  }
  if (child->m_next) {
    child->m_next->m_previous = child->m_previous;
  } else {
    m_last = child->m_previous;
  }
  child->m_parent = child->m_previous = child->m_next = nullptr;
}

// Moves kind, text and children over while this node keeps its place under its parent. Its own
// children must be gone already, as the pointers to them are overwritten. other ends up empty and
// childless, so deleting it spares the moved nodes.
void CppTree::takeContent(CppTree& other) {
  m_kind = other.m_kind;
  m_text = std::move(other.m_text);
  m_first = other.m_first;
  m_last = other.m_last;
  for (CppTree* c = m_first; c; c = c->m_next) c->m_parent = this;
  other.m_first = other.m_last = nullptr;
  other.m_kind = kEmpty;
}

void CppTree::setText(const PureString& text) {
  m_text.resize(0);
  append(m_text, text);
}

// Makes room for one more child. A text node becomes a sequence of its former self and the new
// empty node, which is returned.
CppTree* CppTree::add() {
  if (m_kind == kEmpty) {
    m_kind = kSequence;
    m_text.resize(0);
  } else if (m_kind != kSequence) {
    CppTree* former = new CppTree;
    former->takeContent(*this);
    m_kind = kSequence;
    appendChild(former);
  }
  return appendNew(kEmpty);
}

void CppTree::addText(const PureString& text) {
  if (text.isEmpty()) return;
  // The pieces the parser cuts at quotes and line ends join into one node this way.
  if (m_kind == kSequence && m_last && m_last->m_kind == kText) {
    append(m_last->m_text, text);
    return;
  }
  CppTree* node = m_kind == kSequence ? appendNew(kText) : add();
  node->m_kind = kText;
  node->setText(text);
}

void CppTree::addComment(const PureString& text) {
  if (text.isEmpty()) return;
  if (m_kind == kSequence && m_last && m_last->m_kind == kComment) {
    append(m_last->m_text, text);
    return;
  }
  CppTree* node = m_kind == kSequence ? appendNew(kComment) : add();
  node->m_kind = kComment;
  node->setText(text);
}

void CppTree::convertCommentsToSpace(bool keepLines) {
  if (m_kind == kComment) {
    // With keepLines a comment over three lines becomes two line feeds; one within a single line
    // becomes a space.
    const s32 n = keepLines ? lineFeedsIn(text()) : 0;
    m_kind = kText;
    if (n > 0) {
      lineFeeds(m_text, n);
    } else {
      setText(" ");
    }
    return;
  }
  for (CppTree* c = m_first; c; c = c->m_next) c->convertCommentsToSpace(keepLines);
}

void CppTree::removeContent(bool keepLines) {
  switch (m_kind) {
    case kEmpty:
    case kLine:
      // A #line reached here stays, as the numbering of later lines depends on it.
      return;
    case kText:
    case kComment: {
      const s32 n = keepLines ? lineFeedsIn(text()) : 0;
      m_kind = n > 0 ? kText : kEmpty;
      lineFeeds(m_text, n);
      return;
    }
    case kSequence:
      for (CppTree* c = m_first; c; c = c->m_next) c->removeContent(keepLines);
      return;
    case kElse:
    case kElif:
    case kEndif:
      // Their line feed belongs to the line that follows them.
      m_kind = kEmpty;
      m_text.resize(0);
      return;
    default:
      // Directives and blocks.
      m_text.resize(0);
      // The node turns into a sequence so that its blanked lines are still written: #define A 1
      // leaves just its line feed.
      if (keepLines) {
        m_kind = kSequence;
        for (CppTree* c = m_first; c; c = c->m_next) c->removeContent(true);
      } else {
        deleteChildren();
        m_kind = kEmpty;
      }
      return;
  }
}

bool CppTree::mergeTextNodes() {
  bool changed = false;
  if (m_kind == kSequence) {
    CppTree* c = m_first;
    while (c) {
      CppTree* next = c->m_next;
      if (c->m_kind == kText && next && next->m_kind == kText) {
        append(c->m_text, next->text());
        unlink(next);
        delete next;
        changed = true;
        // c stays put to absorb a whole run of text nodes.
        continue;
      }
      c = next;
    }
  }
  if (m_kind == kSequence || isBlock(m_kind)) {
    // The call stands before changed, so that the short circuit never skips a child.
    for (CppTree* c = m_first; c; c = c->m_next) changed = c->mergeTextNodes() || changed;
  }
  return changed;
}

bool CppTree::removeUnnecessaryNodes() {
  if (m_kind != kSequence && !isBlock(m_kind)) return false;
  bool changed = false;
  for (CppTree* c = m_first; c; c = c->m_next) changed = c->removeUnnecessaryNodes() || changed;
  // A block's direct children are found by position, so they may shrink but not vanish.
  if (m_kind != kSequence) return changed;

  CppTree* c = m_first;
  while (c) {
    CppTree* next = c->m_next;
    if (c->m_kind == kEmpty || (c->m_kind == kText && c->m_text.isEmpty())) {
      unlink(c);
      delete c;
      changed = true;
    } else if (c->m_kind == kSequence) {
      // A sequence inside a sequence: its children take its place.
      while (CppTree* inner = c->m_first) {
        // Each inner node is hooked in just before c, which keeps their order. The loop above has
        // already simplified them, so they need no second visit.
        c->unlink(inner);
        inner->m_parent = this;
        inner->m_previous = c->m_previous;
        inner->m_next = c;
        if (c->m_previous) {
          c->m_previous->m_next = inner;
        } else {
          m_first = inner;
        }
        c->m_previous = inner;
      }
      unlink(c);
      delete c;
      changed = true;
    }
    c = next;
  }
  if (!m_first) {
    m_kind = kEmpty;
    changed = true;
  } else if (m_first == m_last) {
    CppTree* only = m_first;
    // Detached first, as takeContent() overwrites the list. In this way a node, even the root, may
    // change from a sequence into a text or a block.
    unlink(only);
    takeContent(*only);
    delete only;
    changed = true;
  }
  return changed;
}

void CppTree::simplify() {
  // Each step can make work for the other. Given text, empty, text, pruning brings the texts
  // together; the next round merges them, and the lone node replaces its sequence. A third round
  // finds nothing and ends.
  for (;;) {
    const bool merged = mergeTextNodes();
    const bool pruned = removeUnnecessaryNodes();
    if (!merged && !pruned) return;
  }
}

// --- Parsing

bool CppTree::parse(const PureString& text, TextFileMessages& messages) {
  // Earlier content is dropped. On failure the tree keeps what was read up to the error.
  deleteChildren();
  m_kind = kSequence;
  m_text.resize(0);
  messages.setLine(1);
  CppTreeParser parser(text, messages);
  const s32 end = parser.body(*this, 0);
  if (end == CppTreeParser::kEndOfText) return true;
  // An #elif, #else or #endif outside a block.
  if (end != CppTreeParser::kFailed) parser.error("error");
  return false;
}

// --- Resolving

bool CppTree::conditionIs(const PureString& name) const {
  if (!m_first) return false;
  // Comments and the line feed count as white space, so #ifdef FOO with a trailing comment matches
  // FOO; a line with further words does not.
  DynamicArray<char> condition;
  conditionText(*m_first, condition);
  s32 begin = 0;
  s32 end = condition.count();
  while (begin < end && isSpace(condition[begin])) ++begin;
  while (end > begin && isSpace(condition[end - 1])) --end;
  return PureString(condition.items() + begin, end - begin) == PureString(name.data() ? name.data() : "", name.length());
}

void CppTree::resolve_asDefUndef(const PureString& name, bool defined, bool keepLines) {
  resolve_(name, defined, keepLines);
}

void CppTree::resolve_(const PureString& name, bool defined, bool keepLines) {
  // Only these two forms are decided; an #if or #elif that mentions the name is not evaluated.
  if ((m_kind == kIfdef || m_kind == kIfndef) && conditionIs(name)) {
    resolveBlock(defined, keepLines);
    // What remains may hold further blocks.
    resolve_(name, defined, keepLines);
    return;
  }
  if (m_kind == kSequence || isBlock(m_kind)) {
    for (CppTree* c = m_first; c; c = c->m_next) c->resolve_(name, defined, keepLines);
  }
}

void CppTree::resolveBlock(bool defined, bool keepLines) {
  CppTree* condition = m_first;
  CppTree* firstBody = condition ? condition->m_next : nullptr;
  CppTree* marker = firstBody ? firstBody->m_next : nullptr;
  // #ifdef holds with the name defined, #ifndef with it undefined: in the latter case false ==
  // false gives true.
  const bool holds = (m_kind == kIfdef) == defined;

  if (!holds && marker && marker->m_kind == kElif) {
    // "#ifdef A ... #elif B ..." with A false is "#if B ...".
    CppTree* rest = new CppTree(kIf);
    rest->setText(marker->text());
    // Two spaces in place of "el" keep the condition in its columns.
    CppTree* condition = rest->appendNew(kSequence);
    condition->addText("  ");
    if (CppTree* line = marker->m_next) {
      unlink(line);
      condition->appendChild(line);
    }
    // Only the condition, first body and marker remain in this block; the later branches move over
    // unchanged with their #endif.
    while (CppTree* c = marker->m_next) {
      unlink(c);
      rest->appendChild(c);
    }
    if (keepLines) {
      // The blanked lines come before the new #if, so it keeps its line number.
      for (CppTree* c = m_first; c; c = c->m_next) c->removeContent(true);
      m_kind = kSequence;
      m_text.resize(0);
      appendChild(rest);
    } else {
      deleteChildren();
      takeContent(*rest);
      delete rest;
    }
    return;
  }

  CppTree* kept = nullptr;
  if (holds) {
    kept = firstBody;
  } else if (marker && marker->m_kind == kElse && marker->m_next) {
    // Steps past the marker's own line to the #else body. With only #endif left, nothing is kept.
    kept = marker->m_next->m_next;
  }
  if (keepLines) {
    for (CppTree* c = m_first; c; c = c->m_next) {
      if (c != kept) c->removeContent(true);
    }
    m_kind = kSequence;
    m_text.resize(0);
  } else if (kept) {
    // Taken out first so that it survives the deletion.
    unlink(kept);
    deleteChildren();
    takeContent(*kept);
    delete kept;
  } else {
    deleteChildren();
    m_kind = kEmpty;
    m_text.resize(0);
  }
}

// --- Writing

void CppTree::getInto(DynamicArray<char>& out) const {
  switch (m_kind) {
    case kEmpty:
      return;
    case kText:
    case kComment:
      append(out, text());
      return;
    case kSequence:
      break;
    case kLine:
      append(out, "#line");
      append(out, text());
      return;
    default:
      // Directives and markers: their indentation, then the keyword.
      append(out, text());
      // The keyword comes from the table; the rest of the line and a block's branches come from
      // the children below.
      out.add('#');
      append(out, keywordOf(m_kind));
      break;
  }
  for (const CppTree* c = m_first; c; c = c->m_next) c->getInto(out);
}

// Appends to what text already holds, while the String form replaces it.
void CppTree::get(DynamicArray<char>& text) const { getInto(text); }

void CppTree::get(String& text) const {
  DynamicArray<char> bytes;
  getInto(bytes);
  text.set(bytes.items() ? bytes.items() : "", bytes.count());
}

}  // namespace Rv
