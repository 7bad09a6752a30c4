import { RouteInstance } from "../../app/RouteInstance";
import { InstancePage } from "./InstancePage";

export function InstanceRoute() {
  return <RouteInstance>{(instance) => <InstancePage key={instance.id} instance={instance} />}</RouteInstance>;
}
