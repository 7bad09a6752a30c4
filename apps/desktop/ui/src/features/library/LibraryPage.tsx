// The launcher's start page.
import { Alert } from "../../components/Alert";
import { useLauncher } from "../../stores";
import { ProfileAside } from "../friends/ProfileAside";
import { QuickPlaySection } from "../quick-play/QuickPlaySection";
import { DesktopNotices } from "./DesktopNotices";
import { InstancesSection } from "./InstancesSection";
import "./library.css";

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
        <QuickPlaySection />
        <InstancesSection />
      </div>
      <ProfileAside />
    </div>
  );
}
