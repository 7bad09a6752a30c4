import { useParams } from "@tanstack/react-router";
import { RouteInstance } from "../../app/RouteInstance";
import { PendingPackPage, usePendingPack } from "../modpack/PendingPackPage";
import { InstancePage } from "./InstancePage";

export function InstanceRoute() {
  const pending = usePendingPack(useParams({ strict: false }).instanceId);
  if (pending) return <PendingPackPage pack={pending} />;
  return <RouteInstance>{(instance) => <InstancePage key={instance.id} instance={instance} />}</RouteInstance>;
}
