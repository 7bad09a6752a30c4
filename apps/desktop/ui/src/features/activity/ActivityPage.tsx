// Everything that takes a while: installs, launches and running games, and their results until they are dismissed.
import { Link } from "@tanstack/react-router";
import type { ReactNode } from "react";
import { Alert } from "../../components/Alert";
import { Button } from "../../components/Button";
import { CollapsibleSection } from "../../components/CollapsibleSection";
import { LoadingCrossfade } from "../../components/Crossfade";
import { EmptyState } from "../../components/EmptyState";
import { useLauncher } from "../../stores";
import { activityGroups } from "./activityGroups";
import { InstanceRow, JobRow, PackInstallRow } from "./ActivityRows";
import "./activity.css";

function Group({ title, action, children }: { title: string; action?: ReactNode; children: ReactNode[] }) {
  if (children.length === 0) return null;
  return (
    <CollapsibleSection group title={title} action={action}>
      <ul className="plain-list activity-list" aria-label={title}>
        {children}
      </ul>
    </CollapsibleSection>
  );
}

const placeholder = (
  <div className="activity-list">
    {[1, 2, 3].map((row) => (
      <div key={row} className="activity-row" />
    ))}
  </div>
);

export function ActivityPage() {
  const launcher = useLauncher((everything) => everything);
  const { instances, statuses, statusError, loading, dismissJob } = launcher;
  const { downloads, tasks, active, completed } = activityGroups(launcher);
  const empty = !statusError && [downloads, tasks, active, completed].every((group) => group.length === 0);
  const unsettled = loading || instances.some(({ id }) => !statuses[id]);

  return (
    <div className="panel page activity-page">
      <header className="page-heading">
        <h1>Downloads &amp; activity</h1>
      </header>
      <Alert>{statusError}</Alert>
      <LoadingCrossfade className="activity-content" loading={empty && unsettled} placeholder={placeholder}>
        {empty && (
          <EmptyState
            icon="download"
            title="No downloads or activity"
            action={
              <Link className="button" to="/discover">
                Browse content
              </Link>
            }
          />
        )}
        <Group title="Downloads">
          {downloads.map((pack) => (
            <PackInstallRow key={pack.id} pack={pack} />
          ))}
        </Group>
        <Group title="Tasks">
          {tasks.map((job) => (
            <JobRow key={job.key} job={job} />
          ))}
        </Group>
        <Group title="Instances">
          {active.map(({ instance, status }) => (
            <InstanceRow key={instance.id} instance={instance} status={status} />
          ))}
        </Group>
        <Group
          title="Completed"
          action={
            <Button variant="text" onClick={() => completed.forEach(({ key }) => dismissJob(key))}>
              Clear completed
            </Button>
          }
        >
          {completed.map((job) => (
            <JobRow key={job.key} job={job} />
          ))}
        </Group>
      </LoadingCrossfade>
    </div>
  );
}
