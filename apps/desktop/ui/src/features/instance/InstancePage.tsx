// An instance's screen. A tab is built when it is first shown and then kept, so that changing tabs loses nothing.
import { useNavigate, useSearch } from "@tanstack/react-router";
import { useState, type ReactNode } from "react";
import type { InstanceTab } from "../../app/routeSearch";
import type { Instance } from "../../bridge";
import { useLauncher, useLauncherStore } from "../../stores";
import { ContentPanel } from "../content/ContentPanel";
import { DeleteInstanceDialog } from "../instance-actions/DeleteInstanceDialog";
import { LogViewer } from "../logs/LogViewer";
import { InstanceHeading } from "./InstanceHeading";
import { InstanceTabs, TAB_TITLES } from "./InstanceTabs";
import { LaunchStateLine } from "./LaunchStateLine";
import { LeaveQuestion } from "./LeaveQuestion";
import { OverviewTab } from "./OverviewTab";
import { SettingsTab } from "./SettingsTab";
import { InstanceEditorContext, useInstanceEditor } from "./useInstanceEditor";
import "./instance.css";

function useOpenedTabs(tab: InstanceTab): InstanceTab[] {
  const [opened, setOpened] = useState([tab]);
  if (!opened.includes(tab)) setOpened([...opened, tab]);
  return opened;
}

export function InstancePage({ instance }: { instance: Instance }) {
  const { tab = "overview" } = useSearch({ from: "/instances/$instanceId" });
  const opened = useOpenedTabs(tab);
  const editor = useInstanceEditor(instance, opened.includes("settings"));
  const [deleting, setDeleting] = useState(false);
  const { refresh } = useLauncherStore().get();
  const status = useLauncher(({ statuses }) => statuses[instance.id]);
  const navigate = useNavigate();

  function leaveDeleted() {
    refresh();
    void navigate({ to: "/", ignoreBlocker: true });
  }

  const panels: Record<InstanceTab, ReactNode> = {
    overview: <OverviewTab />,
    mods: <ContentPanel active={tab === "mods"} />,
    settings: <SettingsTab onDelete={() => setDeleting(true)} />,
    logs: <LogViewer instanceId={instance.id} status={status} active={tab === "logs"} />,
  };

  return (
    <InstanceEditorContext value={editor}>
      <div className="panel instance-page">
        <InstanceHeading onDelete={() => setDeleting(true)} />
        <LaunchStateLine />
        <InstanceTabs id={instance.id} current={tab} />
        {opened.map((each) => (
          <section key={each} className="instance-panel" aria-label={TAB_TITLES[each]} hidden={each !== tab}>
            {panels[each]}
          </section>
        ))}
      </div>
      <LeaveQuestion dirty={editor.dirty} />
      <DeleteInstanceDialog
        instance={instance}
        open={deleting}
        locked={editor.locked}
        onClose={() => setDeleting(false)}
        onDeleted={leaveDeleted}
      />
    </InstanceEditorContext>
  );
}
