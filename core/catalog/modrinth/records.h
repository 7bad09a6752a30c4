// What only Modrinth tells about a project. Each record holds no more than its reader needs, so that a change to the
// rest of an answer breaks nothing.
#pragma once

#include "catalog/search.h"
#include "instances/content_kind.h"

namespace velmor {
namespace modrinth {

struct DonationLink {
  std::string platform;
  std::string url;
};

struct ProjectLicense {
  std::string id;
  std::optional<std::string> url;
};

struct ProjectDetails {
  std::string id;
  std::optional<std::string> source_url;
  std::optional<std::string> wiki_url;
  std::optional<std::string> issues_url;
  std::optional<std::string> discord_url;
  std::optional<std::vector<DonationLink>> donation_urls;
  std::optional<ProjectLicense> license;
  /// Markdown, from the project's author.
  std::string body;
  std::vector<GalleryImage> gallery;
};

struct CreatorAccount {
  std::string username;
  std::optional<std::string> avatar_url;
};

struct TeamMember {
  CreatorAccount user;
  std::string role;
};

struct Artwork {
  std::optional<std::string> icon_url;
};

struct ProjectKind {
  ContentKind project_type = ContentKind::mod;
};

struct ReleaseNotes {
  std::optional<std::string> changelog;
};

}  // namespace modrinth

VELMOR_JSON_CODEC(modrinth::ProjectDetails);
VELMOR_JSON_CODEC(modrinth::TeamMember);
VELMOR_JSON_CODEC(modrinth::Artwork);
VELMOR_JSON_CODEC(modrinth::ProjectKind);
VELMOR_JSON_CODEC(modrinth::ReleaseNotes);

}  // namespace velmor
