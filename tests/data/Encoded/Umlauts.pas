unit Umlauts;

interface

var
  Größe: Integer;

implementation

procedure Messen;
begin
  Größe := 1;
end;

end.
