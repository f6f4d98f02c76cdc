/*
 * Keeps one shared, reference-counted copy of each distinct text, so that equal IStrings hold the
 * same pointer. The pointer handed out lies inside a Node, directly behind its header fields, and
 * nodeOf() and textOf() convert between the two. add() finds or creates the node and counts one
 * reference for the caller, addReference() counts another, and drop() gives one back and frees the
 * node at zero. One mutex guards the buckets and all counts; the functions whose names end in an
 * underscore expect it to be held already.
 */
#include "rv/IString.h"

#include "rv/AtExit.h"
#include "rv/Hash.h"

#include <cstring>
#include <new>

namespace Rv {

// Constructed before, and destroyed after, the static objects of every other
// file, so that static interned strings may be created and released at any
// point of start-up and exit.
IStringRepository istringRepository __attribute__((init_priority(101)));

namespace {

void shutdownRepository(void* repository) { static_cast<IStringRepository*>(repository)->shutdown(); }

}  // namespace

IStringRepository::IStringRepository() { addAtExit(&shutdownRepository, this, 10000); }

IStringRepository::~IStringRepository() {
  delete[] m_buckets;
  m_buckets = nullptr;
  m_bucketCount = 0;
}

// Reads the length without the lock: it is written once in add(), before the text is handed out,
// and the caller's reference keeps the node alive.
s32 IStringRepository::lengthOf(const char* text) { return nodeOf(text)->length; }

// Length and hash are compared first, so memcmp runs only on likely matches. Text may hold zero
// bytes, since the length alone bounds it.
IStringRepository::Node* IStringRepository::find_(const char* text, s32 length, s32 hash) const {
  if (m_bucketCount == 0) return nullptr;
  for (Node* node = m_buckets[hash & (kBucketCount - 1)]; node; node = node->next) {
    if (node->length == length && node->hash == hash &&
        (length == 0 || std::memcmp(textOf(node), text, static_cast<std::size_t>(length)) == 0))
      return node;
  }
  return nullptr;
}

const char* IStringRepository::add(const char* text, s32 length) {
  if (length < 0) length = 0;
  // Hashing touches only the caller's text, so it stays outside the lock.
  const s32 hash = djbHash(text, length);
  MutexLock lock(m_mutex);
  // The bucket array is created by the first add(), and again by an add() that follows shutdown().
  // The trailing parentheses zero it, which find_() needs to see empty chains.
  if (m_bucketCount == 0) {
    m_buckets = new Node*[kBucketCount]();
    m_bucketCount = kBucketCount;
  }
  if (Node* node = find_(text, length, hash)) {
    ++node->count;
    return textOf(node);
  }
  // Header and text share one block, so a single delete frees both.
  void* block = ::operator new(sizeof(Node) + static_cast<std::size_t>(length));
  Node* node = static_cast<Node*>(block);
  Node*& head = m_buckets[hash & (kBucketCount - 1)];
  node->next = head;
  node->count = 1;
  node->length = length;
  node->hash = hash;
  if (length > 0) std::memcpy(textOf(node), text, static_cast<std::size_t>(length));
  head = node;
  ++m_nodeCount;
  return textOf(node);
}

void IStringRepository::addReference(const char* text) {
  MutexLock lock(m_mutex);
  ++nodeOf(text)->count;
}

// Walks the links rather than the nodes, so the head of a bucket and a node further down are
// unhooked by the same assignment.
void IStringRepository::unlink_(Node* node) {
  for (Node** link = &m_buckets[node->hash & (kBucketCount - 1)]; *link; link = &(*link)->next) {
    if (*link == node) {
      *link = node->next;
      ::operator delete(node);
      --m_nodeCount;
      return;
    }
  }
}

void IStringRepository::drop(const char* text) {
  MutexLock lock(m_mutex);
  Node* node = nodeOf(text);
  if (--node->count == 0) unlink_(node);
}

// Frees the node whatever its count is, so no other holder may still use the text.
void IStringRepository::remove(const char* text) {
  MutexLock lock(m_mutex);
  unlink_(nodeOf(text));
}

void IStringRepository::shutdown() {
  MutexLock lock(m_mutex);
  for (s32 b = 0; b < m_bucketCount; ++b) {
    for (Node* node = m_buckets[b]; node;) {
      Node* next = node->next;
      ::operator delete(node);
      node = next;
    }
  }
  delete[] m_buckets;
  m_buckets = nullptr;
  m_bucketCount = 0;
  m_nodeCount = 0;
}

s32 IStringRepository::nodeCount() const {
  MutexLock lock(m_mutex);
  return m_nodeCount;
}

s32 IStringRepository::referenceCount(const PureString& text) const {
  // A negative length is looked up as 0, just as add() would have stored it.
  const s32 length = text.length() < 0 ? 0 : text.length();
  const s32 hash = djbHash(text.data(), length);
  MutexLock lock(m_mutex);
  const Node* node = find_(text.data(), length, hash);
  return node ? node->count : 0;
}

IString& IString::operator=(const IString& other) {
  // The source is counted before the target lets go, so that assigning a
  // string to itself keeps its node.
  if (other.m_text) istringRepository.addReference(other.m_text);
  const char* previous = m_text;
  m_text = other.m_text;
  if (previous) istringRepository.drop(previous);
  return *this;
}

IString& IString::operator=(IString&& other) noexcept {
  // Without this test a self-move would null the text and then drop its node.
  if (this != &other) {
    const char* previous = m_text;
    m_text = other.m_text;
    other.m_text = nullptr;
    if (previous) istringRepository.drop(previous);
  }
  return *this;
}

void IString::set(const char* text, s32 length) {
  // The new text is interned before the old one is dropped, so text may point into this string's
  // own node.
  const char* interned = text ? istringRepository.add(text, length) : nullptr;
  const char* previous = m_text;
  m_text = interned;
  if (previous) istringRepository.drop(previous);
}

}  // namespace Rv
