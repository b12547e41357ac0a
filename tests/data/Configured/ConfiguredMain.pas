unit ConfiguredMain;

interface

procedure Count(Limit: Integer);

implementation

procedure Count(Limit: Integer);
var
  Total: Integer;
begin
  Total := Limit * 2;
  WriteLn(Total);
end;

end.
