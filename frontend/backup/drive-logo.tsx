/** The drive's six-colour mark, 24 by 24 pixels. */
export function DriveLogo() {
  return (
    <svg
      width="24"
      height="24"
      viewBox="0 0 24 24"
      role="img"
      aria-label="Google Drive"
    >
      <polygon points="8,3 12,10 1,15" fill="#00ac47" />
      <polygon points="12,10 5,22 1,15" fill="#00832d" />
      <polygon points="8,3 16,3 23,15" fill="#ffba00" />
      <polygon points="8,3 23,15 15,15" fill="#ea4335" />
      <polygon points="9,15 23,15 19,22" fill="#2684fc" />
      <polygon points="9,15 19,22 5,22" fill="#0066da" />
    </svg>
  );
}
