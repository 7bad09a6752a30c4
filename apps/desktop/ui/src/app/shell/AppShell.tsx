// The frame around every screen, and the dialogs that can open over any of them. It lives as long as the page.
import { Link, Outlet } from "@tanstack/react-router";
import { useRef, useState, type MouseEvent } from "react";
import { shellPlatform } from "../../bridge";
import { IconButton } from "../../components/Button";
import { classNames } from "../../components/classNames";
import { NavigationIcon } from "../../components/icons/AssetIcon";
import { AddAccountDialog } from "../../features/account/AddAccountDialog";
import { LazyCreateInstanceDialog } from "../../features/create-instance/LazyCreateInstanceDialog";
import { GroupEditDialog } from "../../features/library/groups/GroupEditDialog";
import { LazySettingsDialog } from "../../features/settings/LazySettingsDialog";
import { useLauncher, type Launcher } from "../../stores";
import { ExternalLinks } from "../links/ExternalLinks";
import { SettingsContext } from "../settingsContext";
import { useStartupProgress } from "../startupProgress";
import { Footer } from "./Footer";
import { InstanceSearchDialog } from "./InstanceSearchDialog";
import { NavigationRail, RailIcon, RailLink } from "./NavigationRail";
import { TopBar } from "./TopBar";
import { useSettingsDialog } from "./useSettingsDialog";
import "./AppShell.css";

function startupFraction({ loading, recent, auth }: Launcher): number {
  const waiting = [loading, recent.loading, auth.initialLoading].filter(Boolean).length;
  return 1 - waiting / 4;
}

/** A component of its own, so that the steps of the start-up do not render the frame again. */
function StartupProgress() {
  useStartupProgress(useLauncher(startupFraction));
  return null;
}

export function AppShell() {
  const settings = useSettingsDialog();
  const [creating, setCreating] = useState(false);
  const content = useRef<HTMLElement>(null);
  const workingJobs = useLauncher(({ jobs }) => jobs.filter(({ state }) => state === "working").length);
  const platform = shellPlatform();

  // Following the link would change the route, which also lives in the fragment.
  function skipToContent(event: MouseEvent) {
    event.preventDefault();
    content.current?.focus();
  }

  return (
    <SettingsContext value={settings.show}>
      <div className={classNames("desktop-stage", platform && `platform-${platform}`)}>
        <a className="skip-link" href="#page-content" onClick={skipToContent}>
          Skip to content
        </a>
        <div className="app-window">
          <NavigationRail
            home={
              <Link className="brand-link" to="/" aria-label="Project Velmor home">
                <NavigationIcon name="brand" />
              </Link>
            }
            footer={
              <>
                <IconButton
                  className="rail-link"
                  aria-label="Launcher settings"
                  aria-pressed={settings.open}
                  tooltip
                  tooltipSide="right"
                  onClick={settings.show}
                >
                  <RailIcon name="settings" />
                </IconButton>
                <RailLink to="/activity" label="Downloads and activity" icon="download" />
              </>
            }
            onCreate={() => setCreating(true)}
            workingJobs={workingJobs}
          >
            <RailLink to="/" label="Play" icon="play" />
            <RailLink to="/discover" label="Discover" icon="explore" />
            <RailLink to="/skin" label="Wardrobe" icon="wardrobe" />
            <RailLink to="/screenshots" label="Screenshots" icon="screenshots" />
          </NavigationRail>
          <TopBar />
          <main ref={content} id="page-content" className="page-viewport" tabIndex={-1}>
            <Outlet />
          </main>
          <Footer />
        </div>
      </div>
      <StartupProgress />
      <ExternalLinks />
      <InstanceSearchDialog />
      <AddAccountDialog origin="launcher" />
      <LazyCreateInstanceDialog open={creating} onClose={() => setCreating(false)} />
      <LazySettingsDialog open={settings.open} onClose={settings.onClose} onClosed={settings.onClosed} />
      <GroupEditDialog />
    </SettingsContext>
  );
}
