#pragma once
// Interned, reference-counted 8-bit strings.
//
// Rv::IString holds one pointer: the text inside a node of the global
// Rv::istringRepository, or null for the null string. Equal texts share one
// node; copying adds a reference, destruction drops one, and the node is
// freed when its count reaches 0. Interned strings may be created, copied
// and released on several threads at once: every change of a count and of
// the table happens under the repository's recursive mutex.
#include "rv/Mutex.h"
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv {

class IStringRepository {
 public:
  static constexpr s32 kBucketCount = 8192;

  // Records shutdown among the exit callbacks (priority 10000).
  IStringRepository();
  // Frees the bucket table; nodes still referenced at that point are not
  // freed one by one.
  ~IStringRepository();
  IStringRepository(const IStringRepository&) = delete;
  IStringRepository& operator=(const IStringRepository&) = delete;

  // The text of the node holding these bytes, created with count 1 when
  // there is none, otherwise with its count raised by 1. The bucket table is
  // created by the first add.
  const char* add(const char* text, s32 length);
  // Adds 1 to the count of the node of an interned text.
  void addReference(const char* text);
  // Drops one reference; at 0 the node is unlinked and freed.
  void drop(const char* text);
  // Unlinks and frees the node of an interned text, whatever its count.
  void remove(const char* text);
  // Frees every node and the bucket table. Interned strings that still
  // exist must not be used afterwards.
  void shutdown();

  // The length of an interned text, read from its node.
  static s32 lengthOf(const char* text);

  // The number of nodes, and the count of the node holding these bytes (0
  // when there is none).
  s32 nodeCount() const;
  s32 referenceCount(const PureString& text) const;

 private:
  struct Node {
    Node* next;
    s32 count;
    s32 length;
    s32 hash;
  };

  static Node* nodeOf(const char* text) { return reinterpret_cast<Node*>(const_cast<char*>(text) - sizeof(Node)); }
  static char* textOf(Node* node) { return reinterpret_cast<char*>(node) + sizeof(Node); }
  Node* find_(const char* text, s32 length, s32 hash) const;
  void unlink_(Node* node);

  Node** m_buckets = nullptr;
  s32 m_bucketCount = 0;
  s32 m_nodeCount = 0;
  mutable Mutex m_mutex;
};

extern IStringRepository istringRepository;

class IString {
 public:
  IString() = default;
  explicit IString(const PureString& text) { set(text.data(), text.length()); }
  explicit IString(const char* text) : IString(PureString(text)) {}
  IString(const IString& other) : m_text(other.m_text) {
    if (m_text) istringRepository.addReference(m_text);
  }
  IString(IString&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }
  ~IString() {
    if (m_text) istringRepository.drop(m_text);
  }

  IString& operator=(const IString& other);
  IString& operator=(IString&& other) noexcept;
  // A view with a null pointer gives the null string.
  IString& operator=(const PureString& text) {
    set(text.data(), text.length());
    return *this;
  }

  // Interns the new text first, then releases the previous one; a null text
  // gives the null string.
  void set(const char* text, s32 length);
  void set(const PureString& text) { set(text.data(), text.length()); }

  const char* data() const { return m_text; }
  s32 length() const { return m_text ? IStringRepository::lengthOf(m_text) : 0; }
  bool isNull() const { return m_text == nullptr; }
  bool isEmpty() const { return length() == 0; }

  PureString view() const { return PureString(m_text, length()); }
  operator PureString() const { return view(); }  // NOLINT: implicit by design

  bool startsWith(const PureString& prefix) const { return view().startsWith(prefix); }
  bool endsWith(const PureString& suffix) const { return view().endsWith(suffix); }

  // Null equals only null; otherwise lengths and bytes. Two interned strings
  // are equal exactly when they share a node.
  friend bool operator==(const IString& a, const IString& b) { return a.m_text == b.m_text; }
  friend bool operator==(const IString& a, const PureString& b) { return a.view() == b; }
  friend bool operator==(const IString& a, const char* b) { return a.view() == PureString(b); }

 private:
  const char* m_text = nullptr;
};

}  // namespace Rv
