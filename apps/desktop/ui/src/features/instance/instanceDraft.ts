/** The working copy of an instance. Its arguments stay texts until it is saved, so that typing is never corrected. */
import type { Instance } from "../../bridge";
import { argumentsFromText, argumentsToText } from "../../lib/argumentLines";

export interface InstanceDraft extends Instance {
  presetArguments: string;
  customArguments: string;
}

export function draftOf(instance: Instance): InstanceDraft {
  return {
    ...instance,
    // Switching the override on and off again must not count as a change where the record leaves the key out.
    window: instance.window ?? null,
    presetArguments: argumentsToText(instance.preset_jvm_args),
    customArguments: argumentsToText(instance.user_jvm_args),
  };
}

export function recordOf({ presetArguments, customArguments, ...instance }: InstanceDraft): Instance {
  return {
    ...instance,
    preset_jvm_args: argumentsFromText(presetArguments),
    user_jvm_args: argumentsFromText(customArguments),
  };
}
