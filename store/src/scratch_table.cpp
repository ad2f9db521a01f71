#include "scratch_table.h"

#include <velto/store/storage_error.h>
#include <velto/store/zofta_sys.h>

#include <sys/mman.h>

#include <cstring>

namespace velto::zofta {

void ScratchMapping::map(int fd, std::uint64_t length, bool writable, const char* context) {
  reset();
  if (length == 0) {
    return;
  }
  void* view = sys::mmap(nullptr, length, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) {
    throwSystemError(context);
  }
  data_ = static_cast<std::uint8_t*>(view);
  length_ = length;
#ifdef MADV_POPULATE_WRITE
  if (writable) {
    // The scratch tables are written all over (visited sets, marks, summaries), so they are
    // faulted in writable at once: page by page, each page would fault twice, once read and once
    // written. Advice only: where the system cannot, the pages fault in as they are reached.
    (void)madvise(view, length, MADV_POPULATE_WRITE);
  }
#endif
}

void ScratchMapping::reset() noexcept {
  if (data_ != nullptr) {
    sys::munmap(data_, length_);
    data_ = nullptr;
    length_ = 0;
  }
}

ScratchTable::ScratchTable(const std::filesystem::path& directory, const char* purpose, std::uint64_t length,
                           const char* reserveContext, const char* mapContext)
    : length_(length) {
  if (length == 0) {
    return;
  }
  if (length <= largestInMemoryBytes) {
    memory_.reset(static_cast<std::uint8_t*>(detail::allocateLarge(length)));
    std::memset(memory_.get(), 0, length);
    data_ = memory_.get();
    return;
  }
  file_ = AccountedScratchFile(createScratchFile(directory, purpose));
  file_.allocate(length, reserveContext);
  mapping_.map(file_.fd(), length, true, mapContext);
  data_ = mapping_.data();
}

}  // namespace velto::zofta
