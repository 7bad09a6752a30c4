/** The outside hosts by role, from the same table that the core and the content-security policy use. */
export { default as HOSTS } from "../../../../../core/net/hosts.json";
