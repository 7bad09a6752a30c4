// The codecs that are templates: numbers, containers, and the types with a table. Included by "json/json.h" alone.
#pragma once

namespace velmor::json {

// Converts between C++ values and JSON, with one codec for each kind of type. Containers,
// optionals and variants pass their contents on to json::read and json::write, so codecs nest just
// as the types do. Records, enums and variants are driven by tables declared for the type, and the
// requires clauses pick the codec by the table that exists. Reading returns no result: a failure
// is noted in the Reader, and the code goes on with a default value, so whoever starts a read has
// to ask the Reader how it went.
template <std::integral Integer>
struct Codec<Integer> {
  static constexpr std::string_view name() {
    constexpr std::string_view names[2][4] = {{"u8", "u16", "u32", "u64"}, {"i8", "i16", "i32", "i64"}};
    // The size in bytes is a power of two, and its trailing zeros give the column: 4 bytes have
    // two, so an unsigned one is u32.
    return names[std::is_signed_v<Integer>][std::countr_zero(sizeof(Integer))];
  }
  static void read(Reader& in, Integer& value) {
    using Limits = std::numeric_limits<Integer>;
    value = static_cast<Integer>(in.read_integer(name(), Limits::min(), Limits::max()));
  }
  static void write(Writer& out, Integer value) {
    // Widened with its own signedness, so that the largest unsigned 64-bit numbers do not turn
    // negative.
    out.number(static_cast<std::conditional_t<std::is_signed_v<Integer>, std::int64_t, std::uint64_t>>(value));
  }
};

/// Written only: a view cannot own what is read.
template <>
struct Codec<std::string_view> {
  // The value is still consumed, so that the reader stands at whatever follows; the view keeps
  // what it had.
  static void read(Reader& in, std::string_view&) { in.skip_value(); }
  static void write(Writer& out, std::string_view value) { out.string(value); }
};

template <class T>
struct Codec<std::optional<T>> {
  static void read(Reader& in, std::optional<T>& value) {
    if (in.skip_null()) return value.reset();
    // A fresh value is put in place first, so nothing of an earlier one shows through where the
    // JSON leaves a member out.
    json::read(in, value.emplace());
  }
  static void write(Writer& out, const std::optional<T>& value) { value ? json::write(out, *value) : out.null(); }
};

template <class List>
struct ListCodec {
  static void read(Reader& in, List& list) {
    // Cleared before the type is checked, so a value that is not an array leaves the list empty.
    list.clear();
    if (!in.enter_array("a sequence")) return;
    while (in.next_element()) {
      typename List::value_type element{};
      json::read(in, element);
      // Inserting at the end suits both containers: a vector appends, while a set takes the
      // position as a hint and drops a duplicate.
      list.insert(list.end(), std::move(element));
    }
  }
  static void write(Writer& out, const List& list) {
    out.begin_array();
    for (const auto& element : list) json::write(out, element);
    out.end_array();
  }
};

template <class... Parameters>
struct Codec<std::vector<Parameters...>> : ListCodec<std::vector<Parameters...>> {};
template <class... Parameters>
struct Codec<std::set<Parameters...>> : ListCodec<std::set<Parameters...>> {};

/// Keys are texts, UUIDs or integers. Of two equal keys the later wins.
template <class Map>
struct MapCodec {
  using Key = typename Map::key_type;

  static Key read_key(Reader& in, std::string_view text) {
    if constexpr (std::integral<Key>) {
      if (const auto number = parse_integer<Key>(text)) return *number;
      in.fail("invalid value: expected key to be a number in quotes");
      // The failure is already noted, so this key only lets the reading go on.
      return {};
    } else if constexpr (std::same_as<Key, Uuid>) {
      const auto id = Uuid::parse(text);
      if (!id) in.fail(id.error().text());
      return id.value_or(Uuid{});
    } else {
      return Key(text);
    }
  }
  static void read(Reader& in, Map& map) {
    map.clear();
    if (!in.enter_object("a map")) return;
    while (const auto text = in.next_key()) {
      // The slot is reset to an empty value even if the key was there, so a repeated key replaces
      // the earlier value and does not merge with it.
      auto& slot = map.insert_or_assign(read_key(in, *text), typename Map::mapped_type{}).first->second;
      json::read(in, slot);
    }
  }
  static void write(Writer& out, const Map& map) {
    out.begin_object();
    for (const auto& [key, value] : map) {
      // JSON keys are texts, so integers and UUIDs are formatted here, and read_key parses them
      // back.
      out.key(fmt::format("{}", key));
      json::write(out, value);
    }
    out.end_object();
  }
};

template <class... Parameters>
struct Codec<std::map<Parameters...>> : MapCodec<std::map<Parameters...>> {};
template <class... Parameters>
struct Codec<std::unordered_map<Parameters...>> : MapCodec<std::unordered_map<Parameters...>> {};

template <class T>
requires Declared<decltype(fields<T>)>
struct Codec<T> {
  // Catches a table copied from another record, whose member pointers would not fit the object
  // passed on as a bare address.
  static_assert(std::same_as<typename decltype(fields<T>)::Type, T>, "the table lists another record's members");

  static void read(Reader& in, T& value) { read_record(in, fields<T>, &value); }
  static void write(Writer& out, const T& value) { write_record(out, fields<T>, &value); }
};

// The tables hold plain C strings, so that an array can be deduced from literals. Turning them
// into views in a constant expression settles their lengths during compilation.
template <std::size_t size>
constexpr auto as_views(const std::array<const char*, size>& texts) {
  std::array<std::string_view, size> views;
  for (std::size_t index = 0; index < size; ++index) views[index] = texts[index];
  return views;
}

template <class Enum>
requires Declared<decltype(words<Enum>)>
struct Codec<Enum> {
  static constexpr auto known = as_views(words<Enum>);

  // The word's index becomes the enumerator, so the table must follow the enum's order, counted
  // from zero: "preview" stands at 1, which is Channel::preview.
  static void read(Reader& in, Enum& value) { value = static_cast<Enum>(read_word(in, known)); }
  static void write(Writer& out, Enum value) { out.string(word_of(value)); }
};

/// Makes the alternative with this index the active one.
template <class... Alternatives>
void select(std::variant<Alternatives...>& value, std::size_t index) {
  // Counts through the alternatives from left to right and default-constructs the one whose turn
  // matches. An index past the last changes nothing.
  std::size_t at = 0;
  ((at++ == index ? void(value.template emplace<Alternatives>()) : void()), ...);
}

template <class... Alternatives>
requires Declared<decltype(tagged<std::variant<Alternatives...>>)>
struct Codec<std::variant<Alternatives...>> {
  using Variant = std::variant<Alternatives...>;

  template <class Alternative>
  static constexpr RecordView record_of() {
    // An alternative without members needs no table of fields; its tag says everything.
    if constexpr (std::is_empty_v<Alternative>) {
      return {};
    } else {
      return fields<Alternative>;
    }
  }
  static constexpr auto variants = [] {
    // The braces guarantee evaluation from left to right, so the counter pairs each word with the
    // alternative at the same place. Reordering either list alone would change what a tag means.
    std::size_t at = 0;
    return std::array{Union::Variant{tagged<Variant>.words[at++], record_of<Alternatives>()}...};
  }();
  static constexpr Union type{tagged<Variant>.name, tagged<Variant>.tag, variants};

  static void read(Reader& in, Variant& value) {
    // The tag is looked up ahead of the members, as the right alternative must be active before
    // there is an object to read them into.
    select(value, peek_variant(in, type));
    std::visit([&](auto& active) { read_variant(in, type, value.index(), &active); }, value);
  }
  static void write(Writer& out, const Variant& value) {
    std::visit([&](const auto& active) { write_variant(out, type, value.index(), &active); }, value);
  }
};

template <class... Alternatives>
requires Declared<decltype(keyed<std::variant<Alternatives...>>)>
struct Codec<std::variant<Alternatives...>> {
  using Variant = std::variant<Alternatives...>;
  // Words are matched to alternatives by position, as with the tags.
  static constexpr auto known = as_views(keyed<Variant>);

  static void read(Reader& in, Variant& value) {
    // Here the word is the object's key and the alternative its value, so the object is entered
    // first and left only after the value has been read.
    select(value, enter_keyed(in, known));
    std::visit([&](auto& active) { json::read(in, active); }, value);
    leave_keyed(in);
  }
  static void write(Writer& out, const Variant& value) {
    out.begin_object();
    out.key(known[value.index()]);
    std::visit([&](const auto& active) { json::write(out, active); }, value);
    out.end_object();
  }
};

}  // namespace velmor::json
