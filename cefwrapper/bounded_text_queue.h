// A first-in first-out queue of texts with an upper bound: once full, each
// new text pushes out the oldest. The page bridge keeps host texts in three
// of these while nobody can take them yet (no page, no callback, or the UI
// thread not yet free to take texts from other threads), so that neither a
// page that never appears nor an extension that sends faster than they are
// taken can make the program grow without bound.
//
// Not synchronised: the owner guards it when more than one thread uses it.
#ifndef CEFWRAPPER_BOUNDED_TEXT_QUEUE_H_
#define CEFWRAPPER_BOUNDED_TEXT_QUEUE_H_

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

class BoundedTextQueue {
 public:
  // The bound of every queue of the page bridge.
  static constexpr size_t kMaxTexts = 10000;

  explicit BoundedTextQueue(size_t max_texts = kMaxTexts)
      : max_texts_(max_texts) {}

  // Adds |text| as the newest; the oldest goes when the bound is passed.
  void Push(std::string text) {
    texts_.push_back(std::move(text));
    TrimOldest();
  }

  // Puts every text of |older| ahead of the texts held, keeping its order;
  // the oldest of the whole go when the bound is passed.
  void PrependOlder(BoundedTextQueue older) {
    for (auto it = older.texts_.rbegin(); it != older.texts_.rend(); ++it) {
      texts_.push_front(std::move(*it));
    }
    TrimOldest();
  }

  // Removes and returns the oldest text. Not empty() is required.
  std::string PopOldest() {
    std::string text = std::move(texts_.front());
    texts_.pop_front();
    return text;
  }

  // Removes and returns every text, oldest first.
  std::deque<std::string> TakeAll() {
    std::deque<std::string> texts;
    texts.swap(texts_);
    return texts;
  }

  void Clear() { texts_.clear(); }
  bool empty() const { return texts_.empty(); }
  size_t size() const { return texts_.size(); }

 private:
  void TrimOldest() {
    while (texts_.size() > max_texts_) {
      texts_.pop_front();
    }
  }

  size_t max_texts_;
  std::deque<std::string> texts_;  // oldest first
};

#endif  // CEFWRAPPER_BOUNDED_TEXT_QUEUE_H_
