// The status that friends see.
import { failureMessage, type PresenceStatus } from "../../bridge";
import { MenuRadioGroup, MenuRadioItem, MenuSeparator, Submenu } from "../../components/menus/Menu";
import { notifyError } from "../../lib/notify";
import { PRESENCE_LABELS, useLauncher, type AccountReadiness, type SocialState } from "../../stores";

/** A service that knows no statuses still tells whether the player is hidden. */
export function availabilityOf({ data }: SocialState): PresenceStatus | undefined {
  return data?.availability ?? (data?.privacy.visible === false ? "invisible" : undefined);
}

function statusText(social: SocialState): string {
  const availability = availabilityOf(social);
  if (availability) return PRESENCE_LABELS[availability];
  return social.unavailable || social.data ? "Status unavailable" : "Checking status…";
}

export function PresenceDot({ readiness, availability }: { readiness?: AccountReadiness; availability?: string }) {
  return <span className="presence-dot" data-readiness={readiness} data-availability={availability} />;
}

export function PresenceSubmenu({ accountBusy }: { accountBusy: boolean }) {
  const social = useLauncher((launcher) => launcher.social);
  if (!social.signedIn) return null;
  const availability = availabilityOf(social);
  const supported = Boolean(social.data?.availability);

  function choose(status: PresenceStatus) {
    if (status === availability) return;
    social
      .change({ type: "set_availability", status })
      .catch((failure: unknown) => notifyError("Couldn’t change your status", failureMessage(failure)));
  }

  return (
    <>
      <MenuSeparator />
      <Submenu
        label="Status"
        trigger={
          <>
            <PresenceDot availability={availability} />
            {statusText(social)}
          </>
        }
      >
        <MenuRadioGroup
          value={availability ?? ""}
          onValueChange={choose}
          disabled={!supported || social.busy || accountBusy}
        >
          {Object.entries(PRESENCE_LABELS).map(([status, label]) => (
            <MenuRadioItem key={status} value={status}>
              <PresenceDot availability={status} />
              {label}
            </MenuRadioItem>
          ))}
        </MenuRadioGroup>
        {social.data && !supported && <p className="menu-note">Status changes need the updated Friends service.</p>}
      </Submenu>
    </>
  );
}
