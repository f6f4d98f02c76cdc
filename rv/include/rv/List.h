#pragma once
// Rv::List: an intrusive doubly linked list. An element derives from
// Rv::PublicListNode<T> (its previous and next element and the list it is
// in); the list knows its first and last element and owns none of them.
// Adding an element of another list moves it; adding one already in the
// list, or removing one that is not, does nothing. A node leaves its list
// when it is destroyed, and a list unlinks what it holds when it goes.
namespace Rv {

template <class T>
class List;

template <class T>
class PublicListNode {
 public:
  PublicListNode() = default;
  ~PublicListNode() {
    if (m_list) m_list->unlink(*this);
  }
  PublicListNode(const PublicListNode&) = delete;
  PublicListNode& operator=(const PublicListNode&) = delete;

  T* previous() const { return m_previous; }
  T* next() const { return m_next; }
  List<T>* list() const { return m_list; }

 private:
  friend class List<T>;
  T* m_previous = nullptr;
  T* m_next = nullptr;
  List<T>* m_list = nullptr;
};

template <class T>
class List {
 public:
  List() = default;
  ~List() {
    while (m_first) remove(*m_first);
  }
  List(const List&) = delete;
  List& operator=(const List&) = delete;

  T* first() const { return m_first; }
  T* last() const { return m_last; }
  bool isEmpty() const { return m_first == nullptr; }

  // Appends at the end.
  void add(T& element) {
    PublicListNode<T>& node = element;
    if (node.m_list == this) return;
    if (node.m_list) node.m_list->remove(element);
    node.m_list = this;
    node.m_previous = m_last;
    node.m_next = nullptr;
    if (m_last) {
      static_cast<PublicListNode<T>&>(*m_last).m_next = &element;
    } else {
      m_first = &element;
    }
    m_last = &element;
  }

  void remove(T& element) { unlink(element); }

 private:
  friend class PublicListNode<T>;

  void unlink(PublicListNode<T>& node) {
    if (node.m_list != this) return;
    if (node.m_previous) {
      static_cast<PublicListNode<T>&>(*node.m_previous).m_next = node.m_next;
    } else {
      m_first = node.m_next;
    }
    if (node.m_next) {
      static_cast<PublicListNode<T>&>(*node.m_next).m_previous = node.m_previous;
    } else {
      m_last = node.m_previous;
    }
    node.m_previous = nullptr;
    node.m_next = nullptr;
    node.m_list = nullptr;
  }

  T* m_first = nullptr;
  T* m_last = nullptr;
};

}  // namespace Rv
