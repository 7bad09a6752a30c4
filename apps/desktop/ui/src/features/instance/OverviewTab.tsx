// The Overview tab: the worlds and servers of this instance played lately, each launching straight into itself.
import { useMemo, useState } from "react";
import { Alert } from "../../components/Alert";
import { Button } from "../../components/Button";
import { CollapsibleSection } from "../../components/CollapsibleSection";
import { EmptyState } from "../../components/EmptyState";
import { fuzzyFilter } from "../../lib/fuzzyFilter";
import { useLauncher } from "../../stores";
import { recentEntries } from "../quick-play/quickPlayEntries";
import { PlayableCard } from "../quick-play/QuickPlaySection";
import { useInstancePage } from "./useInstanceEditor";

export function OverviewTab() {
  const { instance } = useInstancePage();
  const recent = useLauncher(({ recent }) => recent);
  const [search, setSearch] = useState("");
  const entries = useMemo(
    () => recentEntries(recent.entries, [instance], recent.now),
    [recent.entries, recent.now, instance],
  );
  const shown = fuzzyFilter(entries, search, ({ target }) => target ?? "");

  function content() {
    if (shown.length > 0)
      return (
        <div className="quick-play-grid" data-columns={1}>
          {shown.map((entry) => (
            <PlayableCard key={entry.id} entry={entry} instance={instance} />
          ))}
        </div>
      );
    if (recent.loading && entries.length === 0)
      return (
        <p className="muted" role="status">
          Loading recently played…
        </p>
      );
    if (search.trim())
      return (
        <EmptyState
          icon="search"
          title="No matching servers or worlds"
          action={<Button onClick={() => setSearch("")}>Clear search</Button>}
        />
      );
    return <EmptyState icon="history" title="Nothing played recently" />;
  }

  return (
    <div className="instance-overview">
      <CollapsibleSection title="Recently played" search={{ value: search, onValueChange: setSearch }}>
        <Alert>{recent.error && `Couldn’t load recent games. ${recent.error}`}</Alert>
        {content()}
      </CollapsibleSection>
    </div>
  );
}
