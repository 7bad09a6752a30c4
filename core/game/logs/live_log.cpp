/*
 * Collects lines in an open block in memory and writes it to the file whenever it is full, while a
 * separate queue keeps the newest lines. Reading finds the block by division and walks its records
 * from the front. The first failed write is remembered: from then on only the queue grows, and
 * reads return that error.
 */
#include "game/logs/live_log.h"

#include <cstring>

namespace velmor {
namespace {

// Line n lies in block n / 256, so every block in the file has to hold exactly this many lines.
constexpr std::size_t block_lines = 256;
constexpr std::size_t newest_lines_kept = 500;

/// Stands before each line's text. Only this process ever reads it, so its layout is the compiler's.
struct LineHeader {
  std::uint64_t timestamp;
  std::uint32_t size;
  LogMessage::Source source;
};

// The stored size marks where a text ends, so a text may itself contain line breaks.
void append_line(std::string& block, const LogMessage& message) {
  const LineHeader header{message.timestamp, static_cast<std::uint32_t>(message.text.size()), message.source};
  block.append(reinterpret_cast<const char*>(&header), sizeof header);
  block += message.text;
}

LogMessage take_line(std::string_view& block) {
  LineHeader header;
  // Copied out because texts of any length leave the next header at an unaligned address.
  std::memcpy(&header, block.data(), sizeof header);
  const auto text = block.substr(sizeof header, header.size);
  block.remove_prefix(sizeof header + header.size);
  return {header.source, std::string(text), header.timestamp};
}

Result<os::File> create_unnamed_file(const Path& folder) {
  const auto path = folder / fmt::format(".live-log-{}", Uuid::random());
  auto file = TRY(os::File::create_new(path, 0600));
  // The open descriptor keeps the data reachable after the name is gone, and the space is freed
  // when it closes.
  TRY(os::remove_file(path));
  return file;
}

}  // namespace

void LiveLog::append(LogMessage message) {
  if (!failure_) {
    append_line(open_block_, message);
    if (++line_count_ % block_lines == 0) {
      if (auto written = write_open_block().context("Could not store the live log"); !written)
        failure_ = written.error();
    }
  }
  if (newest_.size() == newest_lines_kept) newest_.pop_front();
  newest_.push_back(std::move(message));
}

Result<std::vector<LogMessage>> LiveLog::read(std::uint64_t start, std::uint64_t end) const {
  if (failure_) return fail(*failure_);
  std::vector<LogMessage> messages;
  if (start == end) return messages;
  for (auto line = start - start % block_lines; line < end;) {
    const auto block = TRY(read_block(line / block_lines));
    for (std::string_view rest = block; !rest.empty() && line < end; ++line) {
      auto message = take_line(rest);
      if (line >= start) messages.push_back(std::move(message));
    }
  }
  return messages;
}

Result<> LiveLog::write_open_block() {
  if (!file_) file_ = TRY(create_unnamed_file(folder_));
  TRY(file_->write(open_block_));
  // Reached only after a successful write, so the offsets always number one more than the blocks
  // in the file.
  block_offsets_.push_back(block_offsets_.back() + open_block_.size());
  open_block_.clear();
  return {};
}

Result<std::string> LiveLog::read_block(std::size_t index) const {
  // The index just past the written blocks means the one still in memory.
  if (index + 1 == block_offsets_.size()) return open_block_;
  const auto size = block_offsets_[index + 1] - block_offsets_[index];
  auto block = TRY(file_->read_at(block_offsets_[index], size).context("Could not read the live log"));
  if (block.size() != size) return fail("Could not read the live log");
  return block;
}

}  // namespace velmor
