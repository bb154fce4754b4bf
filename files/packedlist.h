// A list of records packed into bytes, a few bytes a record (a key script or
// a replay of 64 MiB holds millions), read back one after another.
#pragma once

#include <cstddef>
#include <string>

// coder says how a record is kept (with files/packednumber.h):
//   coder.put(bytes, record)   appends one, told from the ones put before
//   coder::get(bytes, at, r)   reads the one at at into r, which holds the
//                              one before (or a fresh record), and moves at
//                              past it
template <typename record, typename coder> class packedlist {
  public:
    class iterator {
      public:
        const record &operator*() const { return value; }
        const record *operator->() const { return &value; }
        iterator &operator++() {
            at = next;
            if (at != bytes->size()) {
                coder::get(*bytes, next, value);
            }
            return *this;
        }
        bool operator==(const iterator &other) const { return at == other.at; }

      private:
        friend class packedlist;
        iterator(const std::string *text, std::size_t start)
            : bytes(text), at(start), next(start), value{} {
            ++*this;
        }
        const std::string *bytes;
        std::size_t at;   // where the record starts
        std::size_t next; // where the one after it starts
        record value;
    };

    void add(const record &r) {
        writer.put(bytes, r);
        ++count;
    }
    iterator begin() const { return {&bytes, 0}; }
    iterator end() const { return {&bytes, bytes.size()}; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }

  private:
    std::string bytes;
    std::size_t count = 0;
    coder writer;
};
