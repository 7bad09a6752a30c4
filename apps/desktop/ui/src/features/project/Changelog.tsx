// The release history of one catalogue side: newest first, five at a time, repeated notes shown once.
import { useEffect, useState } from "react";
import { failureMessage } from "../../bridge";
import { Button } from "../../components/Button";
import { EmptyState } from "../../components/EmptyState";
import { useAnswer } from "../../components/useAnswer";
import { formatCatalogueName } from "../../lib/format";
import type { Hit } from "../../stores/catalogue";
import { ProjectDescription } from "./ProjectDescription";
import { projectVersions } from "./projectData";
import { groupReleases, releaseNotes, type NotesState } from "./releaseNotes";

const STEP = 5;

const mediumDate = (time: string) => {
  const date = new Date(time);
  return Number.isNaN(date.getTime()) ? "" : date.toLocaleDateString(undefined, { dateStyle: "medium" });
};

interface ChangelogProps {
  side: Hit;
  /** How many releases are shown; five at first. */
  count: number | undefined;
  onCount: (count: number) => void;
}

export function Changelog({ side, count = STEP, onCount }: ChangelogProps) {
  const versions = useAnswer(
    () => projectVersions(side.provider, side.project_id),
    `${side.provider}:${side.project_id}`,
  );
  const [states, setStates] = useState<Record<string, NotesState>>({});

  const shown = (versions.value ?? []).slice(0, count);
  const wanted = shown.filter(({ id }) => states[id] === undefined).map(({ id }) => id);

  function load(id: string) {
    releaseNotes(side.provider, side.project_id, id).then(
      (text) => setStates((previous) => ({ ...previous, [id]: { text } })),
      (failure: unknown) => setStates((previous) => ({ ...previous, [id]: { error: failureMessage(failure) } })),
    );
  }

  useEffect(() => {
    wanted.forEach(load);
  }, [wanted.join()]);

  if (versions.loading) return <div className="skeleton versions-skeleton" aria-label="Loading releases" />;
  if (versions.error)
    return (
      <EmptyState
        icon="warning"
        title="Couldn’t load versions"
        description={versions.error}
        action={<Button onClick={versions.retry}>Try again</Button>}
      />
    );
  if (shown.length === 0) return <EmptyState icon="history" title="No versions available" />;

  return (
    <div className="changelog">
      {groupReleases(shown, states).map((group) => (
        <article key={group.versions[0]!.id} className="card release-card">
          <ul className="release-versions plain-list">
            {group.versions.map((version, index) => {
              const date = mediumDate(version.date_published);
              const above = index > 0 ? mediumDate(group.versions[index - 1]!.date_published) : undefined;
              return (
                <li key={version.id}>
                  <strong>{version.name}</strong>
                  <span className="version-type" data-type={version.version_type}>
                    {formatCatalogueName(version.version_type)}
                  </span>
                  {date !== above && <span className="muted">{date}</span>}
                </li>
              );
            })}
          </ul>
          {group.notes === undefined ? (
            <span className="skeleton release-skeleton" />
          ) : "error" in group.notes ? (
            <p className="error">
              Couldn’t load release notes: {group.notes.error}{" "}
              <Button
                variant="text"
                onClick={() => {
                  const id = group.versions[0]!.id;
                  setStates((previous) => ({ ...previous, [id]: undefined }));
                }}
              >
                Try again
              </Button>
            </p>
          ) : group.notes.text.trim() ? (
            <ProjectDescription text={group.notes.text} source={side.provider} />
          ) : (
            <p className="muted">No release notes for this version.</p>
          )}
        </article>
      ))}
      {count < (versions.value?.length ?? 0) && (
        <Button className="older-releases" onClick={() => onCount(count + STEP)}>
          Show older releases
        </Button>
      )}
    </div>
  );
}
