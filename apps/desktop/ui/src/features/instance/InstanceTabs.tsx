import { Link, useSearch } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { INSTANCE_TABS, type InstanceTab } from "../../app/routeSearch";
import { invokeCommand } from "../../bridge";
import { onPageEvent } from "../../lib/pageEvents";
import { ignoreFailure } from "../../lib/promises";

export const TAB_TITLES: Record<InstanceTab, string> = {
  overview: "Overview",
  mods: "Content",
  settings: "Settings",
  logs: "Logs",
};

function useContentCount(id: string): number | undefined {
  const [count, setCount] = useState<number>();
  useEffect(() => {
    let newest = 0;
    async function ask() {
      const request = ++newest;
      const answer = await invokeCommand("content_count", { id }).catch(ignoreFailure);
      if (request === newest && answer !== undefined) setCount(answer);
    }
    void ask();
    return onPageEvent("velmor-mods-changed", (changed) => changed === id && void ask());
  }, [id]);
  return count;
}

export function InstanceTabs({ id, current }: { id: string; current: InstanceTab }) {
  const count = useContentCount(id);
  const { content } = useSearch({ from: "/instances/$instanceId" });
  return (
    <nav className="tabs instance-tabs" aria-label="Instance sections">
      {INSTANCE_TABS.map((tab) => (
        <Link
          key={tab}
          to="/instances/$instanceId"
          params={{ instanceId: id }}
          search={{ tab, content }}
          aria-current={tab === current ? "page" : undefined}
        >
          {TAB_TITLES[tab]}
          {tab === "mods" && <span className="count">{count ?? "…"}</span>}
        </Link>
      ))}
    </nav>
  );
}
