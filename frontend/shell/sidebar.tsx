import { Link, useLocation, useParams } from "@tanstack/react-router";
import {
  LayoutDashboardIcon,
  SettingsIcon,
  ShapesIcon,
  WalletCardsIcon,
  type LucideIcon,
} from "lucide-react";
import { AccountSwitcher } from "@/accounts/account-switcher";
import { AnimatedBackground } from "./animated-background";
import { CommandPalette } from "./command-palette";
import {
  accountLinkTargets,
  sidebarValue,
  type AccountLinkText,
} from "./sidebar-value";

// Pre-formatted white space: a flex row would drop the space between the icon and the text. The
// space and the text are one text node, since a flex row drops a text node of white space alone.
const linkRow = "flex items-center p-4 pr-16 whitespace-pre";

const accountLinkIcons: Record<AccountLinkText, LucideIcon> = {
  Dashboard: LayoutDashboardIcon,
  Transactions: WalletCardsIcon,
  Categories: ShapesIcon,
  Settings: SettingsIcon,
};

function AccountLinks({ accountId }: { accountId: string }) {
  const pathname = useLocation({ select: (location) => location.pathname });
  return (
    <AnimatedBackground
      value={sidebarValue(pathname, accountId)}
      className="rounded-md bg-primary"
    >
      {Object.entries(accountLinkTargets).map(([text, target]) => {
        const Icon = accountLinkIcons[text as AccountLinkText];
        return (
          <Link
            key={text}
            data-id={text}
            to={target}
            params={{ accountId }}
            activeOptions={{ exact: true }}
            activeProps={{ className: "text-primary-foreground font-bold" }}
            className={linkRow}
          >
            <Icon />
            {` ${text}`}
          </Link>
        );
      })}
    </AnimatedBackground>
  );
}

/** The navigation column: logo, the links of the current account (or settings), the switcher. */
export function Sidebar() {
  const { accountId } = useParams({ strict: false });
  return (
    <nav className="flex w-72 shrink-0 flex-col justify-between border-r px-4 py-8">
      <div className="flex items-center justify-between">
        <div className="flex items-center gap-4">
          <img src="/icon.png" alt="logo" className="size-8" />
          <h1 className="text-2xl font-bold">Pirm</h1>
        </div>
        <CommandPalette />
      </div>
      <div className="flex grow flex-col justify-center gap-2">
        {accountId === undefined ? (
          <Link
            to="/settings"
            activeProps={{
              className:
                "bg-primary text-primary-foreground rounded-md font-bold",
            }}
            className={linkRow}
          >
            <SettingsIcon /> Settings
          </Link>
        ) : (
          <AccountLinks accountId={accountId} />
        )}
      </div>
      <AccountSwitcher />
    </nav>
  );
}
