/*
 * Gives the basic types their JSON form, from booleans and strings to paths, ids, times and byte
 * strings. A `read` takes one value from the Reader and checks what JSON itself cannot promise,
 * such as a well-formed UUID. Failures are left in the reader or writer and come out when it is
 * finished, so these functions return nothing.
 */
#include "json/json.h"

namespace velmor::json {
namespace {

struct EpochOffset {
  std::uint64_t seconds;
  std::uint32_t nanoseconds;
};

// The table is closed, so `read_members` refuses an object with a key other than these two.
constexpr auto epoch_offset =
    record("SystemTime",  //
           field<&EpochOffset::seconds>("secs_since_epoch"), field<&EpochOffset::nanoseconds>("nanos_since_epoch"))
        .closed();

}  // namespace

void Codec<bool>::read(Reader& in, bool& value) { value = in.read_boolean(); }
void Codec<bool>::write(Writer& out, const bool& value) { out.boolean(value); }

void Codec<double>::read(Reader& in, double& value) {
  // Whole numbers arrive as 64-bit integers and are converted here, so 9007199254740993, which no
  // double can hold, becomes 9007199254740992.
  value = std::visit([](auto number) { return static_cast<double>(number); }, in.read_number("f64"));
}
void Codec<double>::write(Writer& out, const double& value) { out.number(value); }

void Codec<std::string>::read(Reader& in, std::string& value) { value = in.read_string("a string"); }
void Codec<std::string>::write(Writer& out, const std::string& value) { out.string(value); }

void Codec<std::nullptr_t>::read(Reader& in, std::nullptr_t&) {
  if (!in.skip_null()) in.fail_type("unit");
}
void Codec<std::nullptr_t>::write(Writer& out, const std::nullptr_t&) { out.null(); }

void Codec<Path>::read(Reader& in, Path& value) {
  value = in.read_string("path string");
  // The system would end the name there, and so address another file than the one that was checked.
  if (value.native().contains('\0')) in.fail("path contains a NUL character");
}
void Codec<Path>::write(Writer& out, const Path& value) {
  if (!is_valid_utf8(value.native())) out.fail(non_text_path_sentence(value.native()));
  out.string(value.native());
}

void Codec<Uuid>::read(Reader& in, Uuid& value) {
  // After an earlier failure this parses an empty string; the `fail` that follows then changes
  // nothing, because the first sentence sticks.
  const auto id = Uuid::parse(in.read_string("a formatted UUID string"));
  if (!id) return in.fail(id.error().text());
  value = *id;
}
void Codec<Uuid>::write(Writer& out, const Uuid& value) { out.string(value.text()); }

void Codec<Time>::read(Reader& in, Time& value) {
  EpochOffset offset{};
  read_record(in, epoch_offset, &offset);
  const std::chrono::nanoseconds fraction(offset.nanoseconds);
  // The fraction is taken off before the comparison so that the sum below cannot overflow. If the
  // last time were 10.5 s, a fraction of 0.7 s would leave 9.8 s, and 9 would be the most seconds
  // allowed.
  const std::uint64_t latest = std::chrono::floor<Seconds>(Time::duration::max() - fraction).count();
  if (offset.seconds > latest) return in.fail("overflow deserializing SystemTime epoch offset");
  value = Time(Seconds(offset.seconds) + fraction);
}
void Codec<Time>::write(Writer& out, const Time& value) {
  if (value < Time{}) out.fail("SystemTime must be later than UNIX_EPOCH");
  const EpochOffset offset{unix_seconds(value), static_cast<std::uint32_t>((value.time_since_epoch() % 1s).count())};
  write_record(out, epoch_offset, &offset);
}

void Codec<Raw>::read(Reader& in, Raw& value) { value.text = in.skip_value(); }
void Codec<Raw>::write(Writer& out, const Raw& value) { out.raw(value.text); }

void Codec<Bytes>::read(Reader& in, Bytes& value) {
  std::vector<std::uint8_t> numbers;
  json::read(in, numbers);
  value.bytes.assign(numbers.begin(), numbers.end());
}
void Codec<Bytes>::write(Writer& out, const Bytes& value) {
  // Taken as unsigned, the byte 0xFF goes out as 255, where a signed `char` would give -1.
  json::write(out, std::vector<std::uint8_t>(value.bytes.begin(), value.bytes.end()));
}

}  // namespace velmor::json
