/*
 * Maps the social types to the JSON that the backend and the page exchange. Presence and Action
 * are written into request bodies, and Snapshot is read from the answer to a presence report. The
 * smaller records are building blocks of these three, and each specialization has to stand before
 * the first code that uses it.
 */
#include "social/friends.h"

namespace velmor {

using namespace social;

// The words are matched to PresenceStatus by position, so both must keep the same order: busy is
// value 1 and the word at index 1.
template <>
inline constexpr auto json::words<PresenceStatus> = std::array{"online", "busy", "invisible"};

template <>
inline constexpr auto json::fields<Playing> =
    json::record("Playing", json::field<&Playing::modpack>("modpack")).closed();

template <>
inline constexpr auto json::fields<Presence> = json::record("Presence", json::field<&Presence::playing>("playing"));
VELMOR_JSON_RECORD(Presence);

template <>
inline constexpr auto json::fields<Privacy> = json::record("Privacy",  //
                                                           json::field<&Privacy::visible>("visible"),
                                                           json::field<&Privacy::requests>("requests"));

// Only the two playing fields are left out when absent. The optional availability in Snapshot has
// no such mark.
template <>
inline constexpr auto json::fields<Contact> = json::record(
    "Contact",  //
    json::field<&Contact::id>("id"), json::field<&Contact::name>("name"), json::field<&Contact::online>("online"),
    json::field<&Contact::busy>("busy"), json::field<&Contact::playing>("playing").omitted_when_absent(),
    json::field<&Contact::playing_seconds>("playing_seconds").omitted_when_absent());

// Friends are full contacts, whereas incoming, outgoing and blocked hold plain players. The
// "online" here is a number, unlike the flag of the same key in a contact.
template <>
inline constexpr auto json::fields<Snapshot> = json::record("Snapshot",  //
                                                            json::field<&Snapshot::privacy>("privacy"),
                                                            json::field<&Snapshot::availability>("availability"),
                                                            json::field<&Snapshot::friends>("friends"),
                                                            json::field<&Snapshot::incoming>("incoming"),
                                                            json::field<&Snapshot::outgoing>("outgoing"),
                                                            json::field<&Snapshot::blocked>("blocked"),
                                                            json::field<&Snapshot::online>("online"));
VELMOR_JSON_RECORD(Snapshot);

template <>
inline constexpr auto json::fields<social::Request> =
    json::record("Request", json::field<&social::Request::name>("name")).closed();

// One template serves all six verbs, whose records look alike. The verb is not a field; only the
// tag of the action tells a block from an unblock.
template <Verb verb>
inline constexpr auto json::fields<PlayerAction<verb>> =
    json::record("PlayerAction", json::field<&PlayerAction<verb>::player>("player")).closed();

template <>
inline constexpr auto json::fields<SetPrivacy> = json::record("Privacy",  //
                                                              json::field<&SetPrivacy::visible>("visible"),
                                                              json::field<&SetPrivacy::requests>("requests"))
                                                     .closed();

template <>
inline constexpr auto json::fields<SetAvailability> =
    json::record("SetAvailability", json::field<&SetAvailability::status>("status")).closed();

// After the name and the tag's key, the tags follow the alternatives of Action::Kind in order: the
// third, PlayerAction<Verb::decline>, is "decline". A new alternative needs its tag at the same
// position, or later actions would be sent under the wrong one.
template <>
inline constexpr auto json::tagged<Action::Kind> = json::tags("Action", "type", "request", "accept", "decline",
                                                              "cancel", "remove", "block", "unblock", "privacy",
                                                              "set_availability");

// Reads and writes the variant itself, so the JSON has no extra level for the member kind.
void json::Codec<Action>::read(Reader& in, Action& value) { json::read(in, value.kind); }
void json::Codec<Action>::write(Writer& out, const Action& value) { json::write(out, value.kind); }

}  // namespace velmor
