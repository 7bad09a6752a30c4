// The marks of the two catalogues.
import { providerName, type Provider } from "../../stores/catalogue/vocabulary";
import "./icons.css";

export function ProviderIcon({ provider }: { provider: Provider }) {
  return <span className={`provider-icon provider-${provider}`} aria-hidden />;
}

/** Where a modpack comes from; a pack without a provider is a file of the player's own. */
export function ProviderBadge({ provider }: { provider?: Provider | null }) {
  if (!provider) return <span className="pack-provider">Local archive</span>;
  return (
    <span className={`pack-provider provider-${provider}`}>
      <ProviderIcon provider={provider} />
      {providerName(provider)}
    </span>
  );
}
