// The launcher's start page.
import { lazy, Suspense } from "react";
import { Alert } from "../../components/Alert";
import { useLauncher } from "../../stores";
import { DesktopNotices } from "./DesktopNotices";
import { InstancesSection } from "./InstancesSection";
import "./library.css";

// Both load beside the first script, while the start-up screen waits for the library's data, and hold their place
// until they are there.
const QuickPlaySection = lazy(async () => ({
  default: (await import("../quick-play/QuickPlaySection")).QuickPlaySection,
}));
const ProfileAside = lazy(async () => ({ default: (await import("../friends/ProfileAside")).ProfileAside }));

function LibraryAlerts() {
  const { error, statusError } = useLauncher(({ error, statusError }) => ({ error, statusError }));
  return (
    <>
      <Alert>{error && `${error} Retrying automatically.`}</Alert>
      <Alert>{statusError && `Status unavailable: ${statusError}`}</Alert>
    </>
  );
}

export function LibraryPage() {
  return (
    <div className="page-with-aside">
      <div className="panel page library">
        <h1 className="sr-only">Library</h1>
        <DesktopNotices />
        <LibraryAlerts />
        <Suspense fallback={<div className="quick-play-pending" />}>
          <QuickPlaySection />
        </Suspense>
        <InstancesSection />
      </div>
      <Suspense fallback={<aside className="panel profile-aside" />}>
        <ProfileAside />
      </Suspense>
    </div>
  );
}
