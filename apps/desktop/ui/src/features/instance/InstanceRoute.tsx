import { RouteInstance } from "../../app/RouteInstance";
import { LaunchButton } from "../instance-actions/LaunchButton";

export function InstanceRoute() {
  return (
    <RouteInstance>
      {(instance) => (
        <div className="panel page">
          <header className="page-heading">
            <h1>{instance.name}</h1>
            <LaunchButton instance={instance} withMenu />
          </header>
        </div>
      )}
    </RouteInstance>
  );
}
