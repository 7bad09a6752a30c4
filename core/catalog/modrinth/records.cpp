/*
 * Ties each record's members to the JSON keys they are read from and written to. The texts are the
 * keys of Modrinth's answers, so a member may be renamed freely but its text may not. The small
 * records come before the larger ones that hold them, since a specialisation must be declared
 * before anything would instantiate it. Those that are read as whole answers are also registered
 * with VELMOR_JSON_RECORD, matching the codec declarations in the header.
 */
#include "catalog/modrinth/records.h"

namespace velmor {

using namespace modrinth;

template <>
constexpr auto json::fields<DonationLink> = json::record("DonationLink",  //
                                                         json::field<&DonationLink::platform>("platform"),
                                                         json::field<&DonationLink::url>("url"));

template <>
constexpr auto json::fields<ProjectLicense> = json::record("ProjectLicense",  //
                                                           json::field<&ProjectLicense::id>("id"),
                                                           json::field<&ProjectLicense::url>("url"));

// The gallery is the one field marked as defaulted, so an answer may leave it out and yield an
// empty list. The links, the donations and the license are optional members instead, which keeps
// "not given" apart from an empty value.
template <>
constexpr auto json::fields<ProjectDetails> = json::record(
    "ProjectDetails",  //
    json::field<&ProjectDetails::id>("id"), json::field<&ProjectDetails::source_url>("source_url"),
    json::field<&ProjectDetails::wiki_url>("wiki_url"), json::field<&ProjectDetails::issues_url>("issues_url"),
    json::field<&ProjectDetails::discord_url>("discord_url"),
    json::field<&ProjectDetails::donation_urls>("donation_urls"), json::field<&ProjectDetails::license>("license"),
    json::field<&ProjectDetails::body>("body"), json::field<&ProjectDetails::gallery>("gallery").defaulted());
VELMOR_JSON_RECORD(ProjectDetails);

template <>
constexpr auto json::fields<CreatorAccount> = json::record("CreatorAccount",  //
                                                           json::field<&CreatorAccount::username>("username"),
                                                           json::field<&CreatorAccount::avatar_url>("avatar_url"));

// The account is nested under "user", and its own keys come from the record above.
template <>
constexpr auto json::fields<TeamMember> = json::record("TeamMember",  //
                                                       json::field<&TeamMember::user>("user"),
                                                       json::field<&TeamMember::role>("role"));
VELMOR_JSON_RECORD(TeamMember);

template <>
constexpr auto json::fields<Artwork> = json::record("Artwork", json::field<&Artwork::icon_url>("icon_url"));
VELMOR_JSON_RECORD(Artwork);

// The type is read straight into a ContentKind, so a project type outside that set fails here
// rather than in the caller.
template <>
constexpr auto json::fields<ProjectKind> = json::record("ProjectKind",
                                                        json::field<&ProjectKind::project_type>("project_type"));
VELMOR_JSON_RECORD(ProjectKind);

template <>
constexpr auto json::fields<ReleaseNotes> = json::record("ReleaseNotes",
                                                         json::field<&ReleaseNotes::changelog>("changelog"));
VELMOR_JSON_RECORD(ReleaseNotes);

}  // namespace velmor
