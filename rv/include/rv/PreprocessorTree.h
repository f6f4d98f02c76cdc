#pragma once
// Rv::CppTree: the conditional blocks of an effect source as a tree that
// keeps every character of the text (code, comments, directives), so that
// blocks of names known to be defined or undefined on this platform can be
// resolved and the rest written back for the shader compiler. Nothing is
// evaluated: #if conditions, macros and includes stay in the text.
//
//   Rv::CppTree tree;
//   if (tree.parse(source, messages)) {
//     tree.resolve_asDefUndef("RV_GLSL", true, true);
//     tree.resolve_asDefUndef("RV_D3D11", false, true);
//     tree.simplify();
//     tree.get(resolved);
//   }
//
// A node is one of the kinds below. A directive stores the text after its
// keyword as a "line" child (its parameter or condition up to and including
// the line feed; a block comment that starts there extends the line), and
// the spaces and tabs in front of its '#' as its own text, so that
// resolving a block blanks whole lines. A block (kinds 6 to 8) has the
// children: condition line, body, then for each #elif its marker, condition
// line and body, for #else its marker, the rest of its line and a body, and
// finally the #endif marker and the rest of its line.
//
// Sources are outside data: blocks nest at most kMaxNesting deep.
#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/TextFileMessages.h"
#include "rv/Types.h"

namespace Rv {

class CppTree {
 public:
  enum Kind : s32 {
    kEmpty = 0,
    kSequence = 1,  // children in order
    kText = 2,      // plain text (may hold line feeds)
    kComment = 3,   // a comment with its delimiters
    kDefine = 4,    // one-line directives: one child, the rest of the line
    kUndef = 5,
    kIf = 6,        // blocks
    kIfdef = 7,
    kIfndef = 8,
    kElse = 9,      // markers inside blocks; their line follows
    kElif = 10,
    kEndif = 11,
    kWarning = 12,
    kError = 13,
    kLine = 14,     // text: everything after the keyword
    kPragma = 15,
  };
  static constexpr s32 kMaxNesting = 64;

  CppTree() = default;
  explicit CppTree(s32 kind) : m_kind(kind) {}
  // Deep copies; the copy has no parent or siblings.
  CppTree(const CppTree& other);
  CppTree& operator=(const CppTree& other);
  ~CppTree();

  // Parses a text into this node, which becomes its sequence. False, with
  // a message ("parameter expected", "nesting too deep", otherwise
  // "error"), when a directive lacks its parameter or a block is not
  // closed properly; the tree is then incomplete and should be discarded.
  // messages.line() counts from 1; #line sets it and the file name.
  bool parse(const PureString& text, TextFileMessages& messages);

  // Resolves every #ifdef / #ifndef block whose condition is exactly name
  // (comments count as spaces, surrounding white space is ignored): it is
  // replaced by the body that applies, or nothing. With keepLines every
  // other line becomes an empty line, so that the remaining lines keep
  // their numbers. A block whose first condition fails and that goes on
  // with #elif becomes an #if block from that #elif on ("#elif X" turns
  // into "#if   X", the condition in its columns). Other blocks are
  // not evaluated, only searched.
  void resolve_asDefUndef(const PureString& name, bool defined, bool keepLines);

  // Merges neighbouring texts and prunes empty nodes and sequences of one
  // node until nothing changes.
  void simplify();

  // The text of the tree.
  void get(String& text) const;
  void get(DynamicArray<char>& text) const;

  // --- Building and editing.
  void deleteChildren();
  // Deletes every child except node (a child of this node, or null).
  void deleteChildrenExcept(CppTree* node);
  // Appends a new empty child; a node that is not a sequence first becomes
  // a sequence holding its former self (an empty node simply a sequence).
  CppTree* add();
  // Extends the last child when it is a text (a comment) or appends one.
  void addText(const PureString& text);
  void addComment(const PureString& text);
  // Every comment becomes plain text: its line feeds (keepLines; a single
  // space when it holds none, so that tokens stay apart) or a single space.
  void convertCommentsToSpace(bool keepLines);
  // Empties the node: with keepLines only its line feeds remain, otherwise
  // nothing. A #line directive stays.
  void removeContent(bool keepLines);
  // One step each of simplify; true when something changed.
  bool mergeTextNodes();
  bool removeUnnecessaryNodes();

  // --- Inspection.
  s32 kind() const { return m_kind; }
  PureString text() const { return PureString(m_text.items(), m_text.count()); }
  CppTree* parent() const { return m_parent; }
  CppTree* previous() const { return m_previous; }
  CppTree* next() const { return m_next; }
  CppTree* firstChild() const { return m_first; }
  CppTree* lastChild() const { return m_last; }
  s32 childCount() const;

 private:
  friend class CppTreeParser;

  CppTree* appendNew(s32 kind);
  void appendChild(CppTree* child);
  void unlink(CppTree* child);
  // Replaces kind, text and children by those of other, which is left
  // empty (other may be a descendant of this node).
  void takeContent(CppTree& other);
  void setText(const PureString& text);
  void getInto(DynamicArray<char>& out) const;
  void resolve_(const PureString& name, bool defined, bool keepLines);
  void resolveBlock(bool defined, bool keepLines);
  bool conditionIs(const PureString& name) const;

  CppTree* m_previous = nullptr;
  CppTree* m_next = nullptr;
  CppTree* m_parent = nullptr;
  CppTree* m_first = nullptr;
  CppTree* m_last = nullptr;
  s32 m_kind = kEmpty;
  DynamicArray<char> m_text;
};

}  // namespace Rv
