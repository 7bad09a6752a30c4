// Says where the player is, in the top bar and in the document's title.
import { Link, useLocation, useSearch } from "@tanstack/react-router";
import { useEffect } from "react";
import type { Instance } from "../../bridge";
import { InstanceIcon } from "../../components/Artwork";
import { Button } from "../../components/Button";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { useRouteInstance } from "../RouteInstance";
import { useOpenProject } from "./useOpenProject";

const PAGE_TITLES: Record<string, string> = {
  "/": "Library",
  "/discover": "Discover",
  "/skin": "Wardrobe",
  "/screenshots": "Screenshots",
  "/appearance": "Appearance",
  "/settings": "Settings",
  "/activity": "Activity",
};

function pageTitle(path: string): string {
  if (path.startsWith("/instances/")) return path.endsWith("/discover") ? "Browse content" : "Instance";
  return PAGE_TITLES[path] ?? "Project Velmor";
}

function InstanceCrumb({ instance }: { instance: Instance }) {
  const type = useSearch({ strict: false, select: (search) => search.type });
  return (
    <>
      <Link
        to="/instances/$instanceId"
        params={{ instanceId: instance.id }}
        search={{ tab: "mods", content: type === "modpack" ? "mod" : type }}
      >
        <InstanceIcon id={instance.id} src={instance.icon_url} size={18} />
        <span className="truncate">{instance.name}</span>
      </Link>
      <ActionIcon name="chevronRight" size={14} />
    </>
  );
}

export function Breadcrumb() {
  const path = useLocation({ select: ({ pathname }) => pathname });
  const instance = useRouteInstance();
  const project = useOpenProject();
  const title = pageTitle(path);

  useEffect(() => {
    document.title = `${title} · Project Velmor`;
  }, [title]);

  return (
    <nav className="breadcrumb" aria-label="Breadcrumb">
      {instance && path.endsWith("/discover") && <InstanceCrumb instance={instance} />}
      {project && (
        <>
          <Button variant="bare" aria-label="Back to results" onClick={project.backToResults}>
            <span className="truncate">{title}</span>
          </Button>
          <ActionIcon name="chevronRight" size={14} />
        </>
      )}
      <span className="truncate" aria-current="page">
        {project?.title ?? (path === "/" ? "Overview" : title)}
      </span>
    </nav>
  );
}
